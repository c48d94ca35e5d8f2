// The soundtrack's tolerance: the largest difference, the words that differ and the RMS in
// dBFS of a render against its reference, and where the tolerance (4 steps, -90 dBFS) ends.
#include "tools/files/pcm_comparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Case {
  const char* name;
  int offEvery;  // every offEvery-th word is off (0: none)
  int steps;     // by this many steps (alternating in sign)
  int largest;
  size_t differing;
  double rmsDbfs;  // expected, to 0.01 dB
  bool within;
};

}  // namespace

TEST(PcmComparison, MeasuresTheDifferenceAndKeepsTheTolerance) {
  constexpr size_t kCount = 4000;
  const double oneStep = 20.0 * std::log10(1.0 / 32768.0);  // -90.31 dBFS
  const Case cases[] = {
      {"identical", 0, 0, 0, 0, -INFINITY, true},
      {"one word 4 steps off", 4000, 4, 4, 1, oneStep + 20.0 * std::log10(4.0 / std::sqrt(4000.0)), true},
      {"one word 5 steps off", 4000, 5, 5, 1, oneStep + 20.0 * std::log10(5.0 / std::sqrt(4000.0)), false},
      {"every word one step off", 1, 1, 1, 4000, oneStep, true},
      {"every word two steps off", 1, 2, 2, 4000, oneStep + 20.0 * std::log10(2.0), false},
      {"a quarter of the words 2 steps off", 4, 2, 2, 1000, oneStep, true},
      {"a third of the words 2 steps off", 3, 2, 2, 1334, oneStep + 10.0 * std::log10(4.0 * 1334 / 4000.0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> reference(kCount), words(kCount);
    for (size_t i = 0; i < kCount; ++i) {
      // A signal that reaches both ends of the range, so that no difference overflows.
      reference[i] = static_cast<int16_t>(std::lround(32000.0 * std::sin(0.01 * static_cast<double>(i))));
      words[i] = reference[i];
      if (c.offEvery != 0 && i % c.offEvery == 0)
        words[i] = static_cast<int16_t>(words[i] + (i % 2 ? c.steps : -c.steps));
    }
    const PcmDifference d = comparePcm(words.data(), reference.data(), kCount);
    EXPECT_EQ(d.compared, kCount);
    EXPECT_EQ(d.largest, c.largest);
    EXPECT_EQ(d.differing, c.differing);
    if (std::isinf(c.rmsDbfs)) {
      EXPECT_TRUE(std::isinf(d.rmsDbfs) && d.rmsDbfs < 0);
    } else {
      EXPECT_NEAR(d.rmsDbfs, c.rmsDbfs, 0.01);
    }
    EXPECT_EQ(withinSoundTolerance(d), c.within);
  }
}

TEST(PcmComparison, TheLargestDifferenceSpansTheWholeRange) {
  const int16_t low[] = {-32768, 0, 32767};
  const int16_t high[] = {32767, 0, -32768};
  const PcmDifference d = comparePcm(low, high, 3);
  EXPECT_EQ(d.largest, 65535);
  EXPECT_EQ(d.differing, 2u);
  EXPECT_FALSE(withinSoundTolerance(d));
}

TEST(PcmComparison, DescribesTheFigures) {
  PcmDifference d;
  d.compared = 32768;
  d.differing = 12;
  d.largest = 3;
  d.rmsDbfs = -104.24;
  EXPECT_EQ(describePcmDifference(d),
            "largest difference 3 steps, 12 of 32768 words differ, difference RMS -104.2 dBFS");
  const int16_t same[] = {1, 2};
  EXPECT_EQ(describePcmDifference(comparePcm(same, same, 2)),
            "largest difference 0 steps, 0 of 2 words differ, difference RMS -inf dBFS");
}
