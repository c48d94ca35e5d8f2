/*
 * Reads in two steps: the header gives the size, then the pixels are decoded into a buffer made to
 * fit.
 */
#include "tests/gl/harness/png_reader.h"

#include <png.h>

#include <cstring>

bool readPng(const std::string& path, RgbaPicture* picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  // The format must be set before this, because PNG_IMAGE_SIZE depends on it.
  picture->pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}
