/*
 * Packs 16-bit words into bytes on the CPU and hands them to GL as a texture's only level.
 */
#include "gl/packed_word_texture.h"

#include <cstddef>

std::vector<uint8_t> packWordTexels(std::span<const uint16_t> words, int width, int height) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  // Two words fit a texel: a 2 x 1 texture has 8 bytes and takes 4 words, so a fifth is dropped.
  const size_t count = words.size() < bytes.size() / 2 ? words.size() : bytes.size() / 2;
  for (size_t k = 0; k < count; ++k) {
    // Texel k/2 starts at byte 4 * (k/2); the word's two bytes follow at 2 * (k % 2).
    bytes[2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
    bytes[2 * k + 1] = static_cast<uint8_t>(words[k] >> 8);
  }
  return bytes;
}

GLuint uploadPackedWordTexture(std::span<const uint16_t> words, int width, int height) {
  const std::vector<uint8_t> bytes = packWordTexels(words, width, height);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete and not sample its words.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  return texture;
}
