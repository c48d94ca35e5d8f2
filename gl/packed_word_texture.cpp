#include "gl/packed_word_texture.h"

#include <cstddef>

std::vector<uint8_t> packWordTexels(std::span<const uint16_t> words, int width, int height) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  const size_t count = words.size() < bytes.size() / 2 ? words.size() : bytes.size() / 2;
  for (size_t k = 0; k < count; ++k) {
    // Texel k/2 starts at byte 4 * (k/2); the word's two bytes follow at 2 * (k % 2).
    bytes[2 * k] = static_cast<uint8_t>(words[k] & 0xFF);
    bytes[2 * k + 1] = static_cast<uint8_t>(words[k] >> 8);
  }
  return bytes;
}
