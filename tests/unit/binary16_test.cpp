#include "data/binary16.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct EncodeCase {
  double value;
  uint16_t word;
};

TEST(Binary16, EncodesToTheNearestWordWithTiesToEven) {
  const EncodeCase cases[] = {
      {0.0, 0x0000},       {-0.0, 0x8000},     {1.0, 0x3C00},       {-2.0, 0xC000},
      {0.65, 0x3933},      {1006.0, 0x63DC},   {0.8999, 0x3B33},    {0.75, 0x3A00},
      {65504.0, 0x7BFF},   {65520.0, 0x7C00},  {1e6, 0x7C00},       {6.103515625e-05, 0x0400},
      {5.960464477539063e-08, 0x0001},         {2.98023223876953125e-08, 0x0000},  // tie to even: 0
      {8.940696716308594e-08, 0x0002},  // 1.5 subnormal steps: tie rounds to even 2
      {1.0 + 1.0 / 2048.0, 0x3C00},     // exact tie between 0x3C00 and 0x3C01: even
      {1.0 + 3.0 / 2048.0, 0x3C02},     // tie between 0x3C01 and 0x3C02: even
      {0.72998, 0x39D7},   {0.25, 0x3400},     {0.09998, 0x2E66},   {0.36011, 0x35C3},
      {0.02, 0x251F},      {2047.5, 0x6800},   {44.0, 0x5180},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(encodeBinary16(c.value), c.word) << "value " << c.value;
  }
  EXPECT_EQ(encodeBinary16(std::nan("")), 0x7E00);
}

TEST(Binary16, IsUsableAtCompileTime) {
  static_assert(encodeBinary16(1006.0) == 0x63DC);
  static_assert(decodeBinary16(0x3A00) == 0.75);
}

TEST(Binary16, DecodesEveryFiniteWordBackToItself) {
  for (uint32_t word = 0; word < 0x10000; ++word) {
    if (((word >> 10) & 0x1F) == 31) continue;  // exponent 31 is read as a number, not encoded back
    const double value = decodeBinary16(static_cast<uint16_t>(word));
    const uint16_t again = encodeBinary16(value);
    if (value == 0.0) {
      EXPECT_EQ(again & 0x7FFF, 0) << word;
    } else {
      ASSERT_EQ(again, word) << "word 0x" << std::hex << word;
    }
  }
  EXPECT_EQ(decodeBinary16(0x8000), 0.0);  // negative zero reads as zero
}

}  // namespace
