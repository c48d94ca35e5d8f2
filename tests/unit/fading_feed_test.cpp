#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/fading_feed.h"

namespace {

// Two stretches of music-like frames with a large DC offset (the worst case for a cut: the
// step is the whole offset), each channel its own tone.
std::vector<int16_t> tone(double offset, double amplitude, double hertz, uint32_t frames) {
  std::vector<int16_t> samples(2 * static_cast<size_t>(frames));
  for (uint32_t f = 0; f < frames; ++f) {
    const double phase = 2.0 * M_PI * hertz * f / 44100.0;
    samples[2 * f] = static_cast<int16_t>(std::lround(offset + amplitude * std::sin(phase)));
    samples[2 * f + 1] = static_cast<int16_t>(std::lround(offset - amplitude * std::cos(1.5 * phase)));
  }
  return samples;
}

constexpr uint32_t kSourceFrames = 20000;
const std::vector<int16_t> kA = tone(14000.0, 9000.0, 440.0, kSourceFrames);
const std::vector<int16_t> kB = tone(-12000.0, 8000.0, 311.0, kSourceFrames);

// The largest step between neighbouring samples of a channel; from silence before the first
// sample, or from the first sample on.
int largestStep(const std::vector<int16_t>& s, bool fromSilence = true) {
  int largest = 0;
  for (int channel = 0; channel < 2; ++channel) {
    int previous = fromSilence ? 0 : s[channel];
    for (size_t i = channel; i < s.size(); i += 2) {
      largest = std::max(largest, std::abs(s[i] - previous));
      previous = s[i];
    }
  }
  return largest;
}

struct Event {
  uint32_t at;  // output frame before which the request is made
  char what;    // 'a'/'b': play A/B; 'A'/'B': seek to A/B; 'z' pause; 'r' resume; 's' stop
};

// A stretch of the output that must hold `source` (0 silence, 1 A, 2 B) unchanged, its
// output frame `from` being the source's frame `sourceFrom`.
struct Span {
  uint32_t from;
  uint32_t to;
  int source;
  uint32_t sourceFrom;
};

struct Case {
  const char* what;
  std::vector<Event> events;
  std::vector<Span> untouched;
};

std::vector<int16_t> run(const std::vector<Event>& events, uint32_t outputFrames, uint32_t block) {
  FadingFeed feed;
  std::vector<int16_t> out(2 * static_cast<size_t>(outputFrames));
  size_t next = 0;
  for (uint32_t f = 0; f < outputFrames;) {
    while (next < events.size() && events[next].at <= f) {
      const Event& e = events[next++];
      switch (e.what) {
        case 'a': feed.play(kA.data(), kSourceFrames); break;
        case 'b': feed.play(kB.data(), kSourceFrames); break;
        case 'A': feed.seek(kA.data(), kSourceFrames); break;
        case 'B': feed.seek(kB.data(), kSourceFrames); break;
        case 'z': feed.pause(); break;
        case 'r': feed.resume(); break;
        case 's': feed.stop(); break;
      }
    }
    uint32_t length = std::min(block, outputFrames - f);
    if (next < events.size()) length = std::min(length, events[next].at - f);
    feed.fill(out.data() + 2 * static_cast<size_t>(f), length);
    f += length;
  }
  return out;
}

const uint32_t F = kFadeFrames;

const Case kCases[] = {
    {"a play fades in", {{0, 'a'}}, {{F, 6000, 1, F}}},
    {"a pause fades out, then silence",
     {{0, 'a'}, {1000, 'z'}},
     {{F, 1000, 1, F}, {1000 + F, 6000, 0, 0}}},
    {"a resume fades in from where the pause began",
     {{0, 'a'}, {1000, 'z'}, {3000, 'r'}},
     {{F, 1000, 1, F}, {1000 + F, 3000, 0, 0}, {3000 + F, 6000, 1, 1000 + F}}},
    {"a pause and a resume before any frame change nothing",
     {{0, 'a'}, {1000, 'z'}, {1000, 'r'}},
     {{F, 6000, 1, F}}},
    {"a resume within the fade-out crossfades back to where the pause began",
     {{0, 'a'}, {1000, 'z'}, {1100, 'r'}},
     {{F, 1000, 1, F}, {1100 + F, 6000, 1, 1000 + F}}},
    {"a seek crossfades into the new place",
     {{0, 'a'}, {1000, 'B'}},
     {{F, 1000, 1, F}, {1000 + F, 6000, 2, F}}},
    {"a play over a play crossfades too",
     {{0, 'a'}, {1000, 'b'}},
     {{F, 1000, 1, F}, {1000 + F, 6000, 2, F}}},
    {"a seek back into the same frames",
     {{0, 'a'}, {3000, 'A'}},
     {{F, 3000, 1, F}, {3000 + F, 6000, 1, F}}},
    {"a seek while paused waits for the resume",
     {{0, 'a'}, {1000, 'z'}, {2000, 'B'}, {3000, 'r'}},
     {{1000 + F, 3000, 0, 0}, {3000 + F, 6000, 2, F}}},
    {"a seek while the pause still fades",
     {{0, 'a'}, {1000, 'z'}, {1100, 'B'}, {3000, 'r'}},
     {{1000 + F, 3000, 0, 0}, {3000 + F, 6000, 2, F}}},
    {"two seeks before any frame of the first",
     {{0, 'a'}, {1000, 'B'}, {1000, 'A'}},
     {{1000 + F, 6000, 1, F}}},
    {"seeks one after another within a fade",
     {{0, 'a'}, {1000, 'B'}, {1050, 'A'}, {1100, 'B'}, {1150, 'A'}},
     {{1150 + F, 6000, 1, F}}},
    {"a pause within the crossfade of a seek",
     {{0, 'a'}, {1000, 'B'}, {1100, 'z'}},
     {{1000 + F, 6000, 0, 0}}},
    {"a pause within the fade-in of the start",
     {{0, 'a'}, {100, 'z'}, {2000, 'r'}},
     {{100 + F, 2000, 0, 0}, {2000 + F, 6000, 1, 100 + F}}},
    {"a stop fades out for good",
     {{0, 'a'}, {2500, 's'}},
     {{F, 2500, 1, F}, {2500 + F, 6000, 0, 0}}},
    {"nothing before the first play", {{3000, 'a'}}, {{0, 3000, 0, 0}, {3000 + F, 6000, 1, F}}},
};

// The steps a fade may add: the music's own step plus one fade step of the loudest
// sample, once for each of two voices that meet, and rounding.
int allowedStep() {
  const int ownStep = std::max(largestStep(kA, false), largestStep(kB, false));
  return ownStep + 2 * (32767 / static_cast<int>(F) + 1);
}

TEST(FadingFeed, EventsGiveSmallStepsAndLeaveTheRestUntouched) {
  for (const Case& c : kCases) {
    for (const uint32_t block : {64u, 1000u, 4096u}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", blocks of " << block);
      const std::vector<int16_t> out = run(c.events, 6000, block);
      EXPECT_LE(largestStep(out), allowedStep());
      for (const Span& span : c.untouched) {
        const std::vector<int16_t>* source = span.source == 1 ? &kA : span.source == 2 ? &kB : nullptr;
        int mismatches = 0;
        for (uint32_t f = span.from; f < span.to; ++f) {
          for (int channel = 0; channel < 2; ++channel) {
            const int16_t expected =
                source == nullptr ? 0 : (*source)[2 * (span.sourceFrom + f - span.from) + channel];
            if (out[2 * f + channel] != expected) ++mismatches;
          }
        }
        EXPECT_EQ(mismatches, 0) << "frames " << span.from << " to " << span.to;
      }
    }
  }
}

// Without a fade the same events would cut: the cases above are a fair test of the ramp.
TEST(FadingFeed, ACutAtTheSameEventsWouldStepFarMore) {
  EXPECT_GT(std::abs(kA[2 * 1000] - kB[2 * 0]), 4 * allowedStep());
  EXPECT_GT(std::abs(kA[2 * 1000]), 4 * allowedStep());
}

// A fade takes kFadeFrames frames: the ramp rises (or falls) over them and not faster.
TEST(FadingFeed, TheRampIsTheStatedLength) {
  const std::vector<int16_t> dc(2 * kSourceFrames, 22100);
  FadingFeed feed;
  feed.play(dc.data(), kSourceFrames);
  std::vector<int16_t> out(2 * 1000);
  feed.fill(out.data(), 1000);
  for (uint32_t f = 0; f < F; ++f) {
    EXPECT_EQ(out[2 * f], static_cast<int16_t>(std::lround(22100.0 * (f + 1) / F))) << f;
  }
  EXPECT_EQ(out[2 * F], 22100);
  feed.pause();
  EXPECT_FALSE(feed.silent());
  feed.fill(out.data(), 1000);
  for (uint32_t f = 0; f < F; ++f) {
    EXPECT_EQ(out[2 * f], static_cast<int16_t>(std::lround(22100.0 * (F - 1 - f) / F))) << f;
  }
  EXPECT_TRUE(feed.silent());
  EXPECT_EQ(feed.pausedAt(), 1000u);
}

}  // namespace
