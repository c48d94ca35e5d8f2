#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/check/check_common.h"
#include "tests/e2e/check/sound_exact_match.h"

namespace {

// A soundtrack stand-in: stereo noise that is never exactly zero.
std::vector<int16_t> noise(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sample(1, 9000);
  std::vector<int16_t> s(2 * static_cast<size_t>(frames));
  for (int16_t& v : s) v = static_cast<int16_t>((random() & 1) != 0 ? sample(random) : -sample(random));
  return s;
}

void appendFrames(std::vector<int16_t>& to, const std::vector<int16_t>& from, double fromSecond, double seconds) {
  const size_t first = 2 * static_cast<size_t>(fromSecond * kRate);
  to.insert(to.end(), from.begin() + first, from.begin() + first + 2 * static_cast<size_t>(seconds * kRate));
}

void appendSilence(std::vector<int16_t>& to, double seconds) {
  to.insert(to.end(), 2 * static_cast<size_t>(seconds * kRate), 0);
}

// Drops `dropped` s of every `every` s of the recording (what a starved recorder loses),
// from its second `from` on.
void loseStretches(std::vector<int16_t>& s, double from, double every, double dropped) {
  std::vector<int16_t> kept(s.begin(), s.begin() + 2 * static_cast<size_t>(from * kRate));
  const size_t period = 2 * static_cast<size_t>(every * kRate), lost = 2 * static_cast<size_t>(dropped * kRate);
  for (size_t at = kept.size(); at < s.size(); at += period) {
    const size_t end = std::min(s.size(), at + period);
    if (at + lost < end) kept.insert(kept.end(), s.begin() + at + lost, s.begin() + end);
  }
  s = kept;
}

struct ExactCase {
  const char* name;
  double startAt;       // the reference second the sound starts from
  double beforePause;   // seconds played before the pause
  double resumeAt;      // the reference second the sound goes on from (beforePause: no jump)
  double afterResume;   // seconds played after it
  double loseEvery;     // the recorder loses loseLength s of every loseEvery s (0: nothing)
  double loseLength;
  bool otherSound;      // the recording is other sound altogether
  int expected;         // the exit code
};

void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

// The run as the scenarios record it: 2 s, a pause of 1.5 s, 5 s more; then each fault.
const ExactCase kCases[] = {
    {"clean", 0.0, 2.0, 2.0, 5.0, 0, 0, false, 0},
    {"a_fifth_lost", 0.0, 2.0, 2.0, 5.0, 0.5, 0.1, false, 0},
    {"most_lost", 0.0, 2.0, 2.0, 5.0, 0.1, 0.03, false, 1},
    {"too_little_after_the_resume", 0.0, 1.3, 1.3, 1.5, 0, 0, false, 1},
    {"a_jump_at_the_pause", 0.0, 2.0, 2.5, 5.0, 0, 0, false, 1},
    {"a_late_start", 0.2, 2.0, 2.2, 5.0, 0, 0, false, 1},
    {"other_sound", 0.0, 2.0, 2.0, 5.0, 0, 0, true, 1},
};

class CompareSoundExactly : public testing::TestWithParam<ExactCase> {};

TEST_P(CompareSoundExactly, PassesTheSoundtrackWithItsPauseAndFailsEachFault) {
  const ExactCase& c = GetParam();
  const std::vector<int16_t> reference = noise(12 * kRate, 1);
  const std::vector<int16_t> played = c.otherSound ? noise(12 * kRate, 2) : reference;
  std::vector<int16_t> recording;
  appendSilence(recording, 0.4);
  appendFrames(recording, played, c.startAt, c.beforePause);
  appendSilence(recording, 1.5);
  appendFrames(recording, played, c.resumeAt, c.afterResume);
  appendSilence(recording, 0.5);
  // The losses begin a quarter of a second into the sound: its start is heard.
  if (c.loseEvery > 0) loseStretches(recording, 0.65, c.loseEvery, c.loseLength);
  EXPECT_EQ(compareSoundExactly(recording, reference), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareSoundExactly, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

}  // namespace
