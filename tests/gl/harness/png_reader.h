// Reads a PNG file into 8-bit RGBA pixels, top row first (libpng's simplified interface).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// False if the file cannot be read as a PNG.
bool readPng(const std::string& path, RgbaPicture* picture);
