/*
 * Pins what the command line accepts as numbers, frame sizes and output names. The parsers give an
 * empty result for text they refuse, so bad input is told apart from a valid zero; outNameProblem
 * works the other way round, returning a message for a bad name and nothing for a good one.
 */
#include "tools/command_line/option_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(CommandLine, ReadsDecimalNumbersOnly) {
  const std::pair<const char*, double> good[] = {
      {"12.3456", 12.3456}, {"-1", -1.0}, {"+2", 2.0}, {"0", 0.0},    {"100", 100.0},
      {".5", 0.5},          {"5.", 5.0},  {"1e1", 10.0}, {"2.5E-1", 0.25}, {"010", 10.0},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(parseNumber(text), value) << text;
  // The whole text must be one finite decimal number: hexadecimal, blanks at either end and 1e999,
  // which overflows a double, are refused.
  for (const char* bad : {"", "12s", "nan", "inf", "-inf", "0x10", "0X1p3", " 5", "5 ", "1e", "e5", ".", "-",
                          "1.2.3", "1,5", "+-1", "infinity", "1e999"}) {
    EXPECT_FALSE(parseNumber(bad)) << bad;
  }
}

TEST(CommandLine, ReadsWholeDecimalNumbersOnly) {
  // A leading zero does not mean octal, so 010 is 10, and 1000000000 is still taken while one more
  // is refused.
  const std::pair<const char*, int> good[] = {
      {"36", 36}, {"-1", -1}, {"+4", 4}, {"010", 10}, {"1000000000", 1000000000}};
  for (const auto& [text, value] : good) EXPECT_EQ(parseInteger(text), value) << text;
  for (const char* bad : {"", "3.5", "0x10", " 4", "4 ", "4e1", "1000000001", "99999999999999999999", "-", "+"}) {
    EXPECT_FALSE(parseInteger(bad)) << bad;
  }
}

TEST(CommandLine, ReadsFrameSizes) {
  struct Case {
    const char* text;
    int width, height;
  };
  for (const Case& c : {Case{"320x180", 320, 180}, Case{"640X360", 640, 360}, Case{"1x8192", 1, 8192}}) {
    const auto size = parseFrameSize(c.text);
    ASSERT_TRUE(size) << c.text;
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
  for (const char* bad : {"320", "x180", "320x", "0x10", "-5x10", "320x180x2", "99999x10", "0x10x0x10", "320*180",
                          " 320x180", "0x100x100"}) {
    EXPECT_FALSE(parseFrameSize(bad)) << bad;
  }
}

TEST(CommandLine, AnOutputNameMustSayWhatIsWritten) {
  struct Case {
    const char* path;
    const char* extension;
    std::optional<std::string> problem;
  };
  // The ending is compared without regard to case and read from the last dot of the file name
  // alone: the dot in the folder a.png does not count, and x.png.part ends in .part.
  const Case cases[] = {
      {"x.png", ".png", std::nullopt},
      {"out/Frame.PNG", ".png", std::nullopt},
      {"song.wav", ".wav", std::nullopt},
      {"/dev/null", ".png", std::nullopt},  // a device takes the bytes under any name
      {"x.jpg", ".png", "--out needs a file name ending in .png, not .jpg"},
      {"song.mp3", ".wav", "--out needs a file name ending in .wav, not .mp3"},
      {"frame", ".png", "--out needs a file name ending in .png"},
      {"a.png/frame", ".png", "--out needs a file name ending in .png"},
      {"x.png.part", ".png", "--out needs a file name ending in .png, not .part"},
  };
  for (const Case& c : cases) EXPECT_EQ(outNameProblem(c.path, c.extension), c.problem) << c.path;
}

}  // namespace
