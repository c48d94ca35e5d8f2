#include "tools/command_line/option_values.h"

#include <cmath>
#include <cstdlib>

std::optional<double> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> parseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || value < -1000000000L || value > 1000000000L) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<FrameSize> parseFrameSize(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = parseInteger(text.substr(0, x));
  const auto h = parseInteger(text.substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0 || *w > kMaxFrameSide || *h > kMaxFrameSide) return std::nullopt;
  return FrameSize{*w, *h};
}

bool isResolveSampleCount(int n) {
  for (int k = 1; k <= 6; ++k) {
    if (n == k * k) return true;
  }
  return false;
}

bool isSoundBlockSide(int side) { return side == 128 || side == 256 || side == 512 || side == 1024; }
