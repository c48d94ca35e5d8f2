// Writes 8-bit RGBA pixels as a PNG file (uncompressed deflate blocks; no library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgba` holds width * height * 4 bytes, top row first. False with *error if the file
// cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);
