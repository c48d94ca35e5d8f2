// Writes 8-bit RGBA pixels as a compressed PNG file (libpng), or into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a PNG file of `rgba` (width * height * 4 bytes, top row first, or bottom row
// first, as the GL reads them, when `bottomUp`).
std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba, bool bottomUp = false);

// Encodes `rgba` and writes it to `path` through a temporary file renamed into place when
// complete. False with *error naming the reason; then nothing is left under `path`.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);
