/*
 * Encodes generated pictures with encodePng, decodes the bytes again with libpng and expects the
 * same pixels back. picture makes the input, decode reads the file from memory through
 * readFromMemory, and a Reader carries the read position between libpng's calls. Each size runs
 * twice, with rows stored top first and bottom first, against the same top-first pixels.
 */
#include "tools/files/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Reader {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp point in decode, so a read past the end
  // never reaches the copy below.
  if (reader->at + length > reader->bytes->size()) png_error(png, "past the end");
  std::memcpy(out, reader->bytes->data() + reader->at, length);
  reader->at += length;
}

// The RGBA8 pixels of a PNG file in memory, top row first; empty if it does not decode.
std::vector<uint8_t> decode(const std::vector<uint8_t>& bytes, int* width, int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> pixels;
  // libpng reports errors by jumping back here, where setjmp then returns nonzero; the structs are
  // freed and the empty result fails the comparison.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  Reader reader{&bytes, 0};
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);
  *width = static_cast<int>(png_get_image_width(png, info));
  *height = static_cast<int>(png_get_image_height(png, info));
  // The row size below assumes four bytes a pixel, so other formats are refused before any row is
  // read.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  pixels.resize(static_cast<size_t>(*width) * *height * 4);
  for (int y = 0; y < *height; ++y) png_read_row(png, pixels.data() + static_cast<size_t>(y) * *width * 4, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

// Noise, smooth ramps and flat runs: every kind of row the filters and the compressor meet.
std::vector<uint8_t> picture(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  std::mt19937 random(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Bands of 8 rows: at height 29, rows 0 to 7 are noise, 8 to 15 ramps, 16 to 23 flat and 24
      // to 28 noise again.
      const int kind = (y / 8) % 3;
      for (int c = 0; c < 4; ++c)
        p[c] = kind == 0 ? static_cast<uint8_t>(random()) : kind == 1 ? static_cast<uint8_t>(x * 3 + y * c) : 200;
    }
  return rgba;
}

TEST(PngWriter, DecodesToTheSamePixelsEitherRowOrder) {
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{37, 29}, std::pair{320, 180}}) {
    const std::vector<uint8_t> rgba = picture(w, h);
    int dw = 0, dh = 0;
    EXPECT_EQ(decode(encodePng(w, h, rgba.data()), &dw, &dh), rgba) << w << " x " << h;
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);

    std::vector<uint8_t> bottomUp(rgba.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&bottomUp[row * (h - 1 - y)], &rgba[row * y], row);
    EXPECT_EQ(decode(encodePng(w, h, bottomUp.data(), true), &dw, &dh), rgba) << w << " x " << h << " bottom up";
  }
}

}  // namespace
