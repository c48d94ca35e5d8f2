// The one sound format of the production: interleaved signed 16-bit stereo at 44100 Hz.
#pragma once

inline constexpr int kSoundSampleRate = 44100;   // frames per second
inline constexpr int kSoundChannelCount = 2;     // left word, then right word
inline constexpr double kSecondsPerFrame = 1.0 / kSoundSampleRate;
