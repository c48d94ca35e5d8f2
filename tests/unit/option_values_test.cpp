#include "tools/command_line/option_values.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ParsesWholeNumbersOnly) {
  EXPECT_EQ(parseNumber("12.3456"), 12.3456);
  EXPECT_EQ(parseNumber("-1"), -1.0);
  EXPECT_FALSE(parseNumber("12s"));
  EXPECT_FALSE(parseNumber(""));
  EXPECT_FALSE(parseNumber("nan"));
  EXPECT_EQ(parseInteger("36"), 36);
  EXPECT_FALSE(parseInteger("3.5"));
}

TEST(CommandLine, ParsesFrameSizes) {
  const auto size = parseFrameSize("320x180");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 320);
  EXPECT_EQ(size->height, 180);
  for (const char* bad : {"320", "x180", "320x", "0x10", "-5x10", "320x180x2", "99999x10"}) {
    EXPECT_FALSE(parseFrameSize(bad)) << bad;
  }
}

}  // namespace
