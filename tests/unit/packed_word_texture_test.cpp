/*
 * Checks how packWordTexels lays 16-bit words into four-byte texels: two words per texel, low byte
 * first, row by row, with zeros after a short list and surplus words cut off.
 */
#include "gl/packed_word_texture.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(PackedWordTexture, PutsEvenWordsInRedGreenAndOddWordsInBlueAlpha) {
  const std::array<uint16_t, 5> words = {0x63DC, 0x1234, 0xABCD, 0x00FF, 0x8001};
  const std::vector<uint8_t> bytes = packWordTexels(words, 2, 2);
  ASSERT_EQ(bytes.size(), 16u);
  const std::vector<uint8_t> expected = {0xDC, 0x63, 0x34, 0x12,  // texel (0, 0)
                                         0xCD, 0xAB, 0xFF, 0x00,  // texel (1, 0)
                                         0x01, 0x80, 0x00, 0x00,  // texel (0, 1): word 4, then zero
                                         0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(bytes, expected);
}

TEST(PackedWordTexture, WordFiftyTwoOfAWidth26ListStartsTheSecondRow) {
  std::vector<uint16_t> words(60, 0);
  // Two words fill a texel, so word 52 opens texel 52 / 2 = 26, the first one after row 0's texels
  // 0 to 25.
  words[52] = 0x3C00;
  const std::vector<uint8_t> bytes = packWordTexels(words, 26, 26);
  ASSERT_EQ(bytes.size(), 2704u);
  // Texel 26 is (0, 1): byte offset 26 * 4.
  EXPECT_EQ(bytes[104], 0x00);
  EXPECT_EQ(bytes[105], 0x3C);
}

TEST(PackedWordTexture, DropsWordsBeyondTheTexture) {
  const std::array<uint16_t, 3> words = {1, 2, 3};
  // A 1 x 1 texture holds 4 bytes, so only the words 1 and 2 fit.
  const std::vector<uint8_t> bytes = packWordTexels(words, 1, 1);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 2, 0}));
}

}  // namespace
