// IEEE 754 binary16 ("half") encoding for the packed data tables, usable at compile time.
#pragma once

#include <bit>
#include <cstdint>

// The bits of a double as a 64-bit word; older standard libraries (emscripten's) lack
// std::bit_cast, which their compilers provide as a builtin.
constexpr uint64_t binary64Bits(double value) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<uint64_t>(value);
#else
  return __builtin_bit_cast(uint64_t, value);
#endif
}

// The binary16 word nearest to `value`, ties to the even significand. Values beyond the
// largest finite half (65504) round to infinity; NaN gives the quiet NaN 0x7E00.
constexpr uint16_t encodeBinary16(double value) {
  const uint64_t bits = binary64Bits(value);
  const uint16_t sign = static_cast<uint16_t>((bits >> 48) & 0x8000);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (exponent == 0x7FF) return static_cast<uint16_t>(sign | (mantissa ? 0x7E00 : 0x7C00));
  if (exponent == 0 && mantissa == 0) return sign;  // signed zero

  // Significand with its leading one, as a 53-bit integer, and the unbiased exponent.
  const uint64_t significand = mantissa | (exponent ? (1ull << 52) : 0);
  const int e = (exponent ? exponent : 1) - 1023;

  // A half holds 11 significant bits for e >= -14, fewer below (subnormals).
  int shift = 52 - 10;               // bits to drop for a normal half
  int halfExponent = e + 15;         // biased exponent of the result
  if (halfExponent < 1) {            // subnormal: drop more bits
    shift += 1 - halfExponent;
    halfExponent = 0;
  }
  if (shift > 63) return sign;       // far below the smallest subnormal
  uint64_t kept = significand >> shift;
  const uint64_t rest = significand & ((1ull << shift) - 1);
  const uint64_t half = 1ull << (shift - 1);
  if (rest > half || (rest == half && (kept & 1))) ++kept;  // round to nearest, ties to even

  if (halfExponent == 0) {
    // Subnormal; rounding up into 0x400 becomes the smallest normal, which this encodes too.
    return static_cast<uint16_t>(sign | kept);
  }
  if (kept == (1ull << 11)) {        // rounding carried into the next binade
    kept >>= 1;
    ++halfExponent;
  }
  if (halfExponent >= 31) return static_cast<uint16_t>(sign | 0x7C00);
  return static_cast<uint16_t>(sign | (halfExponent << 10) | (kept & 0x3FF));
}

// The value of a binary16 word, as the shaders decode it (exponent 31 read as a number).
constexpr double decodeBinary16(uint16_t word) {
  const int sign = word >> 15;
  const int exponent = (word >> 10) & 0x1F;
  const int significand = word & 0x3FF;
  double magnitude = 0.0;
  if (exponent == 0) {
    magnitude = 5.960464477539063e-08 * significand;
  } else {
    magnitude = 1.0 + significand * 9.765625e-4;
    for (int i = 15; i < exponent; ++i) magnitude *= 2.0;
    for (int i = exponent; i < 15; ++i) magnitude *= 0.5;
  }
  return sign ? -magnitude : magnitude;
}
