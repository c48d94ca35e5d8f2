// The checks of the tool's option values (numbers, frame sizes and the launcher's choices);
// the command line that reads them is tools/command_line/command_line.h.
#pragma once

#include <optional>
#include <string>

// The whole of `text` as a decimal number (sign, digits, point, exponent; no spaces, no
// hexadecimal, no inf or nan), or nothing if any of it is not part of one.
std::optional<double> parseNumber(const std::string& text);
// The whole of `text` as a whole decimal number (an optional sign and digits only).
std::optional<int> parseInteger(const std::string& text);

// The largest frame side the tool draws (the headless surface's limit on this renderer).
inline constexpr int kMaxFrameSide = 8192;

// "WxH" (or "WXH") with two positive integers of at most kMaxFrameSide.
struct FrameSize {
  int width;
  int height;
};
std::optional<FrameSize> parseFrameSize(const std::string& text);

// Nothing when the file name `path` ends in `extension` (".png", any case), or names an
// existing device or pipe; otherwise the problem: "--out needs a file name ending in .png,
// not .jpg". What is written is what the name says.
std::optional<std::string> outNameProblem(const std::string& path, const std::string& extension);

// 1, 4, 9, 16, 25 or 36: the resolve sample counts the launcher offers.
bool isResolveSampleCount(int n);
// 128, 256, 512 or 1024: the sound block sides the launcher offers.
bool isSoundBlockSide(int side);
