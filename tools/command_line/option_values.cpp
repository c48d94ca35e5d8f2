/*
 * Turns option text into checked values. The number parsers match the whole text against a strict
 * pattern before converting it, because strtod and strtol would themselves skip leading spaces and
 * stop quietly at trailing characters. The frame size parser hands both sides to the integer
 * parser and so inherits its rules. Results come back as an optional or a bool, and printing is
 * left to the caller.
 */
#include "tools/command_line/option_values.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from `i` on; returns where they end.
size_t skipDigits(const std::string& text, size_t i) {
  while (i < text.size() && isDigit(text[i])) ++i;
  return i;
}

// A decimal number, whole: an optional sign, digits with an optional decimal point (a digit
// on at least one side) and an optional exponent. No spaces, no hexadecimal, no inf or nan.
bool isDecimalNumber(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t whole = skipDigits(text, i);
  size_t end = whole;
  bool digits = whole > i;
  if (end < text.size() && text[end] == '.') {
    const size_t fraction = skipDigits(text, end + 1);
    // Digits on one side of the point are enough: "5." and ".5" pass, while "." alone is refused.
    digits = digits || fraction > end + 1;
    end = fraction;
  }
  if (!digits) return false;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    end = skipDigits(text, exponent);
    // An exponent mark must be followed by digits: "1e-3" passes, "1e" and "1e+" do not.
    if (end == exponent) return false;
  }
  return end == text.size();
}

bool isWholeNumber(const std::string& text) {
  const size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return text.size() > first && skipDigits(text, first) == text.size();
}

}  // namespace

std::optional<double> parseNumber(const std::string& text) {
  if (!isDecimalNumber(text)) return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  // Text such as "1e999" fits the pattern but overflows to infinity in strtod.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> parseInteger(const std::string& text) {
  // Eleven characters are room for a sign and ten digits, as in "+1000000000"; longer text is
  // refused even if it is only padded with zeros. The range check below keeps the cast to int
  // lossless.
  if (!isWholeNumber(text) || text.size() > 11) return std::nullopt;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < -1000000000L || value > 1000000000L) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<FrameSize> parseFrameSize(const std::string& text) {
  // The split is at the first x, so "320x180x2" leaves "180x2" as the height, which parseInteger
  // refuses.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  const auto w = parseInteger(text.substr(0, x));
  const auto h = parseInteger(text.substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0 || *w > kMaxFrameSide || *h > kMaxFrameSide) return std::nullopt;
  return FrameSize{*w, *h};
}

std::optional<std::string> outNameProblem(const std::string& path, const std::string& extension) {
  struct stat status {};
  // A path that stat cannot find, such as a file not yet created, goes on to the name check.
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return std::nullopt;  // a device or a pipe takes the bytes under any name
  }
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  std::string given;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) given = path.substr(dot);
  std::string lower = given;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Only the path's ending is lowered, so `extension` has to be passed in lower case with its dot;
  // the message quotes the ending as typed.
  if (lower == extension) return std::nullopt;
  return "--out needs a file name ending in " + extension + (given.empty() ? "" : ", not " + given);
}

bool isResolveSampleCount(int n) {
  for (int k = 1; k <= 6; ++k) {
    if (n == k * k) return true;
  }
  return false;
}

bool isSoundBlockSide(int side) { return side == 128 || side == 256 || side == 512 || side == 1024; }
