// How far a render of the soundtrack lies from a reference one, word by word, and whether
// that is within the tolerance the synthesizer keeps: every word within 4 steps (of 32768)
// and the difference's RMS at most -90 dBFS (about one step). Words differ between GPUs
// anyway (their sin, exp and fused multiply-adds round differently), so this, not bit
// identity, is what a change to the synthesizer must keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kSoundToleranceSteps = 4;
inline constexpr double kSoundToleranceRmsDbfs = -90.0;

struct PcmDifference {
  size_t compared = 0;   // words compared
  size_t differing = 0;  // words that are not equal
  int largest = 0;       // the largest difference of one word, in steps
  // The difference's RMS over all compared words relative to full scale (32768 steps), in
  // dB; minus infinity when every word is equal.
  double rmsDbfs = 0.0;
};

// Compares `count` words of `words` with as many of `reference`.
PcmDifference comparePcm(const int16_t* words, const int16_t* reference, size_t count);

bool withinSoundTolerance(const PcmDifference& difference);

// "largest difference 3 steps, 12 of 32768 words differ, difference RMS -104.2 dBFS"
std::string describePcmDifference(const PcmDifference& difference);
