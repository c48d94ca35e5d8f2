// Small helpers for the tool's argument parsing.
#pragma once

#include <optional>
#include <string>

// The whole of `text` as a number, or nothing if any of it is not part of one.
std::optional<double> parseNumber(const std::string& text);
std::optional<int> parseInteger(const std::string& text);

// "WxH" with two positive integers.
struct FrameSize {
  int width;
  int height;
};
std::optional<FrameSize> parseFrameSize(const std::string& text);
