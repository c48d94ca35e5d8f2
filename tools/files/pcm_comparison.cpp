/*
 * Measures how far two PCM buffers lie apart and turns the result into a verdict or a line of
 * text. comparePcm fills a PcmDifference in one pass, and withinSoundTolerance and
 * describePcmDifference work from that alone, without the samples.
 */
#include "tools/files/pcm_comparison.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

PcmDifference comparePcm(const int16_t* words, const int16_t* reference, size_t count) {
  PcmDifference d;
  d.compared = count;
  double sumOfSquares = 0.0;
  for (size_t i = 0; i < count; ++i) {
    // Taken in int because the extremes, 32767 and -32768, lie 65535 steps apart, more than
    // int16_t holds.
    const int step = std::abs(static_cast<int>(words[i]) - static_cast<int>(reference[i]));
    if (step == 0) continue;
    ++d.differing;
    if (step > d.largest) d.largest = step;
    sumOfSquares += static_cast<double>(step) * step;
  }
  // Equal buffers would need the logarithm of 0, and a count of 0 would divide by it, so both end
  // here.
  if (d.differing == 0 || count == 0) {
    d.rmsDbfs = -std::numeric_limits<double>::infinity();
  } else {
    // If every word is one step off, the RMS is 1 and this gives 20 * log10(1 / 32768), about
    // -90.3 dBFS.
    d.rmsDbfs = 20.0 * std::log10(std::sqrt(sumOfSquares / static_cast<double>(count)) / 32768.0);
  }
  return d;
}

bool withinSoundTolerance(const PcmDifference& difference) {
  // Both limits must hold: a steady difference of 2 steps passes the first but has an RMS of about
  // -84.3 dBFS and fails the second. Minus infinity, for equal buffers, passes.
  return difference.largest <= kSoundToleranceSteps && difference.rmsDbfs <= kSoundToleranceRmsDbfs;
}

std::string describePcmDifference(const PcmDifference& difference) {
  char rms[32];
  if (std::isinf(difference.rmsDbfs)) {
    std::snprintf(rms, sizeof rms, "-inf");
  } else {
    std::snprintf(rms, sizeof rms, "%.1f", difference.rmsDbfs);
  }
  return "largest difference " + std::to_string(difference.largest) + " steps, " +
         std::to_string(difference.differing) + " of " + std::to_string(difference.compared) +
         " words differ, difference RMS " + rms + " dBFS";
}
