#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/check/check_commands.h"

namespace {

constexpr int kFrames = 6 * kRate;  // the "soundtrack": 6 s of noise, stereo
constexpr double kStart = 2.0;      // the run plays it from 2 s
constexpr double kSilence = 0.5;    // the recording's silence before the sound
constexpr double kRecordingWall = 1000.0;

std::vector<int16_t> soundtrack() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(-8000, 8000);
  std::vector<int16_t> s(2 * static_cast<size_t>(kFrames));
  for (size_t f = 0; f < s.size() / 2; ++f) s[2 * f] = s[2 * f + 1] = static_cast<int16_t>(sample(random));
  return s;
}

std::string write(const std::string& name, const std::vector<int16_t>& s) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s.data()),
                                               static_cast<std::streamsize>(s.size() * sizeof(int16_t)));
  return path;
}

// The soundtrack frames [trunc(44100 from), end), as `soundtrack --from` writes them.
std::vector<int16_t> from(const std::vector<int16_t>& s, double seconds) {
  return {s.begin() + 2 * static_cast<long>(seconds * kRate), s.end()};
}

struct Files {
  std::string recording, clock;
};

// The run's recording (silence, then the soundtrack from kStart) and its clock: the
// recording began at kRecordingWall and grew steadily.
Files recordedRun(const std::vector<int16_t>& song) {
  std::vector<int16_t> recording(2 * static_cast<size_t>(kSilence * kRate), 0);
  const std::vector<int16_t> played = from(song, kStart);
  recording.insert(recording.end(), played.begin(), played.end());
  const std::string clock = testing::TempDir() + "recording_clock.txt";
  std::ofstream lines(clock);
  char line[64];
  for (double at = 0.1; at < 4.0; at += 0.01) {
    std::snprintf(line, sizeof line, "%.4f %ld\n", kRecordingWall + at, static_cast<long>(at * kRate) * 4);
    lines << line;
  }
  return {write("recording.s16", recording), clock};
}

// sync-offset over shots whose frames are `offset` s ahead of the sound heard at their moment.
int syncOffset(const Files& run, const std::string& reference, double referenceFrom, double offset) {
  std::string shots;
  for (double at = 1.0; at < 3.0; at += 0.25) {
    // At recording second `at` the sound was at kStart + at - kSilence.
    char shot[64];
    std::snprintf(shot, sizeof shot, "%s%.4f:%.4f", shots.empty() ? "" : ",", kRecordingWall + at,
                  kStart + at - kSilence + offset);
    shots += shot;
  }
  Options options = {{"--recording", run.recording}, {"--reference", reference}, {"--start", std::to_string(kStart)},
                     {"--recording-clock", run.clock}, {"--shots", shots},       {"--limit", "0.04"}};
  if (referenceFrom >= 0) options["--reference-from"] = std::to_string(referenceFrom);
  return syncOffsetCommand(options);
}

// The reference may be the soundtrack from 0 s or from a later time up to the start; either
// way frames shown with the sound pass, and frames 0.1 s ahead of it fail.
TEST(SyncOffset, MeasuresTheSameOffsetWhereverTheReferenceStarts) {
  const std::vector<int16_t> song = soundtrack();
  const Files run = recordedRun(song);
  const std::string whole = write("reference_whole.s16", song);
  const std::string late = write("reference_late.s16", from(song, 1.3));
  const std::string atStart = write("reference_at_start.s16", from(song, kStart));
  EXPECT_EQ(syncOffset(run, whole, -1, 0.01), 0);
  EXPECT_EQ(syncOffset(run, late, 1.3, 0.01), 0);
  EXPECT_EQ(syncOffset(run, atStart, kStart, -0.01), 0);
  EXPECT_EQ(syncOffset(run, whole, -1, 0.1), 1);
  EXPECT_EQ(syncOffset(run, atStart, kStart, 0.1), 1);
  // A reference said to start elsewhere than it does is not the run's sound.
  EXPECT_EQ(syncOffset(run, late, 0.3, 0.01), 1);
  // A reference that ends before the start's first second cannot align the sound.
  const std::vector<int16_t> tooShort(song.begin() + 2 * static_cast<long>(kStart * kRate),
                                      song.begin() + 2 * static_cast<long>((kStart + 0.5) * kRate));
  EXPECT_EQ(syncOffset(run, write("reference_short.s16", tooShort), kStart, 0.01), 1);
  // A start before the reference's is a usage error.
  EXPECT_EQ(syncOffset(run, late, 2.5, 0.01), 2);
}

}  // namespace
