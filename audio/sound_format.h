// The one sound format of the production: interleaved signed 16-bit stereo at 44100 Hz.
#pragma once

#include <cstdint>

inline constexpr int kSoundSampleRate = 44100;   // frames per second
inline constexpr int kSoundChannelCount = 2;     // left word, then right word
inline constexpr double kSecondsPerFrame = 1.0 / kSoundSampleRate;

// The soundtrack frame that plays when the clock reads `seconds`: 44100 * seconds truncated
// toward zero (0 for a negative time or not a number). Playback and capture both start here.
inline int64_t soundFrameAtTime(double seconds) {
  const double product = static_cast<double>(kSoundSampleRate) * seconds;
  if (!(product > 0.0)) return 0;
  if (product >= 9.0e18) return INT64_MAX;
  return static_cast<int64_t>(product);  // truncation toward zero
}
