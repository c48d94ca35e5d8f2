// The word readers on the GPU: rshort fetches a word of the text texture, rfloat decodes it.
#include <gtest/gtest.h>

#include <vector>

#include "data/binary16.h"
#include "data/text_data.h"
#include "gl/gl_api.h"
#include "gl/packed_word_texture.h"
#include "render/text_texture.h"
#include "tests/gl/text_gl_support.h"

namespace {

using text_test::evaluateTextProbe;
using text_test::textProbe;

// Each RGBA texel has four bytes and so holds two 16-bit words, which gives 1352 words in a 26 by
// 26 texture.
constexpr int kTextureWords = 26 * 26 * 2;

// One probe row per word index: the index k travels in x of the row's only column, which the
// probes read as a.x.
std::vector<std::vector<Vec4>> wordIndexRows(int count) {
  std::vector<std::vector<Vec4>> rows;
  for (int k = 0; k < count; ++k) rows.push_back({{static_cast<float>(k), 0, 0, 0}});
  return rows;
}

TEST(TextReaders, ReadEveryWordOfTheTextDataAndZeroBeyondIt) {
  const std::vector<Vec4> out =
      evaluateTextProbe(textProbe("rshort(a.x, r.x); rfloat(a.x, r.y);"), wordIndexRows(kTextureWords));
  ASSERT_EQ(out.size(), static_cast<size_t>(kTextureWords));
  const auto words = textDataWords();
  for (int k = 0; k < kTextureWords; ++k) {
    // The texture has more room than the data, so indices from kTextDataWordCount on must read 0;
    // the test also keeps words[] within its bounds.
    const uint16_t w = k < kTextDataWordCount ? words[static_cast<size_t>(k)] : 0;
    // Exact comparison is sound here, since a float represents every 16-bit integer and every
    // binary16 value without rounding.
    ASSERT_EQ(out[k].x, static_cast<float>(w)) << "word " << k;
    ASSERT_EQ(out[k].y, static_cast<float>(decodeBinary16(w))) << "word " << k;
  }
  // 0x63DC has exponent field 24 and fraction 988, so it decodes to (1 + 988/1024) * 2^(24 - 15) =
  // 1006.
  EXPECT_EQ(out[0].x, 0x63DC);
  EXPECT_EQ(out[0].y, 1006.f);
  EXPECT_EQ(out[1].y, 44.f);
  EXPECT_EQ(out[2].y, 32.f);
  EXPECT_EQ(out[3].y, 90.f);
}

TEST(TextReaders, FindEachWordInItsTexelAndByteHalf) {
  // Distinct words, so a word read from the wrong texel, row or half shows up.
  std::vector<uint16_t> words(kTextureWords);
  // The largest value is 40000 + 17 * 1351 = 62967, below 65536, so the cast never wraps and no
  // two words coincide.
  for (int k = 0; k < kTextureWords; ++k) words[k] = static_cast<uint16_t>(40000 + 17 * k);
  const std::vector<Vec4> out = evaluateTextProbe(textProbe("rshort(a.x, r.x);"), wordIndexRows(kTextureWords), words);
  for (int k = 0; k < kTextureWords; ++k) ASSERT_EQ(out[k].x, static_cast<float>(words[k])) << "word " << k;
  // Word 52 opens the second row: texel 26 is column 0 of row 1.
  const std::vector<uint8_t> bytes = packWordTexels(words, 26, 26);
  // A row holds 52 words in 26 * 4 = 104 bytes, so word 52 starts at byte 104, low byte first.
  EXPECT_EQ(bytes[26 * 4] | (bytes[26 * 4 + 1] << 8), words[52]);
}

TEST(TextReaders, DecodeBinary16AsANumberEvenForExponent31) {
  struct Case {
    uint16_t word;
    float value;
  };
  // Exponent 31 gets no infinity or NaN: 0x7C00 is 1 * 2^16 = 65536 and 0x7FFF is (1 + 1023/1024)
  // * 2^16 = 131008. Exponent 0 has no implicit leading one, so 0x0001 is 2^-24. The entry for
  // 0x8000 accepts either sign of zero, because -0 equals 0.
  const Case cases[] = {
      {0x0000, 0.f},         {0x8000, 0.f},           {0x0001, 5.9604645e-08f}, {0x03FF, 6.0975552e-05f},
      {0x0400, 6.1035156e-05f}, {0x3C00, 1.f},        {0x3A00, 0.75f},          {0xBA00, -0.75f},
      {0x3933, 0.64990234375f}, {0x2E66, 0.0999755859375f}, {0x359A, 0.35009765625f},
      {0x63DC, 1006.f},      {0x6800, 2048.f},        {0x7BFF, 65504.f},        {0x7C00, 65536.f},
      {0xFC00, -65536.f},    {0x7FFF, 131008.f},      {0xC000, -2.f},
  };
  std::vector<uint16_t> words;
  for (const Case& c : cases) words.push_back(c.word);
  const std::vector<Vec4> out =
      evaluateTextProbe(textProbe("rfloat(a.x, r.x);"), wordIndexRows(static_cast<int>(words.size())), words);
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(out[i].x, cases[i].value) << "word 0x" << std::hex << cases[i].word;
  }
}

TEST(TextTexture, UploadFillsA26By26NearestRepeatTexture) {
  ensureGlContext();
  glActiveTexture(GL_TEXTURE1);
  uploadTextTexture();
  const GLuint texture = textDataTexture();
  ASSERT_NE(texture, 0u);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint width = 0, height = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  EXPECT_EQ(width, 26);
  EXPECT_EQ(height, 26);
  EXPECT_EQ(minFilter, GL_NEAREST);
  EXPECT_EQ(magFilter, GL_NEAREST);
  EXPECT_EQ(wrapS, GL_REPEAT);
  EXPECT_EQ(wrapT, GL_REPEAT);

  // The filler is nonzero so that bytes the readback left untouched could not pass for the zero
  // words after the data.
  std::vector<uint8_t> bytes(26 * 26 * 4, 0xAB);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  // The active unit is global GL state, so unit 0 is selected again for whatever runs next in this
  // context.
  glActiveTexture(GL_TEXTURE0);
  const auto words = textDataWords();
  for (int k = 0; k < kTextureWords; ++k) {
    const int w = bytes[2 * k] | (bytes[2 * k + 1] << 8);
    ASSERT_EQ(w, k < kTextDataWordCount ? words[static_cast<size_t>(k)] : 0) << "word " << k;
  }
}

}  // namespace
