// The seek check against recordings put together from a reference: the events
// in order pass, with stretches the recorder lost; a missing or wrong event, or
// sound going straight on, fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/check/check_commands.h"
#include "tests/e2e/check/check_common.h"

namespace {

constexpr double kStart = 28.2;

// A stereo reference that never repeats itself: noise through a slowly moving
// one-pole low-pass, plus a gliding tone.
std::vector<int16_t> makeReference(double seconds) {
  const long frames = static_cast<long>(seconds * kRate);
  std::vector<int16_t> samples(2 * static_cast<size_t>(frames));
  uint32_t state = 12345;
  double low = 0.0;
  for (long i = 0; i < frames; ++i) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / (1u << 24) * 2.0 - 1.0;
    const double t = static_cast<double>(i) / kRate;
    const double pole = 0.05 + 0.04 * std::sin(0.7 * t);
    low += pole * (noise - low);
    const double tone = 0.3 * std::sin(2.0 * 3.14159265358979 * (200.0 * t + 15.0 * t * t));
    const auto value = static_cast<int16_t>(12000.0 * (low + tone));
    samples[2 * i] = samples[2 * i + 1] = value;
  }
  return samples;
}

// The recording: stretches of the reference [from, to) seconds, or silences
// (from < 0).
struct Piece {
  double from, to;
};

std::vector<int16_t> assemble(const std::vector<int16_t>& reference, const std::vector<Piece>& pieces) {
  std::vector<int16_t> out;
  for (const Piece& p : pieces) {
    if (p.from < 0) {
      out.insert(out.end(), 2 * static_cast<size_t>(p.to * kRate), 0);
      continue;
    }
    const auto a = 2 * static_cast<size_t>(p.from * kRate);
    const auto b = 2 * static_cast<size_t>(p.to * kRate);
    out.insert(out.end(), reference.begin() + static_cast<long>(a), reference.begin() + static_cast<long>(b));
  }
  return out;
}

Piece silence(double seconds) { return {-1.0, seconds}; }

struct Case {
  const char* name;
  std::vector<Piece> pieces;
  int expected;
};

TEST(SeekCheck, PassesTheEventsInOrderAndFailsAnythingElse) {
  const std::vector<int16_t> reference = makeReference(45.0);
  char folder[] = "/tmp/seek-check-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string referencePath = std::string(folder) + "/reference.s16";
  ASSERT_TRUE(writeSamples(referencePath, reference.data(), reference.size()));
  // Right 5 s on at 31.2, a pause, Left 5 s back while paused, Home.
  const std::vector<Case> cases = {
      {"the events in order",
       {silence(1), {kStart, 31.2}, {36.2, 39.2}, silence(5), {34.2, 36.2}, {0.0, 2.0}},
       0},
      {"with short stretches lost by the recorder",
       {silence(1),
        {kStart, 30.0},
        {30.03, 31.2},
        {36.2, 37.5},
        {37.52, 39.2},
        silence(5),
        {34.2, 35.0},
        {35.04, 35.6},
        {35.65, 36.2},
        {0.0, 2.0}},
       0},
      {"the first 0.7 s lost by a device that is starting",
       {silence(1), {kStart + 0.7, 31.2}, {36.2, 39.2}, silence(5), {34.2, 36.2}, {0.0, 2.0}},
       0},
      {"a stretch of 0.4 s lost",
       {silence(1), {kStart, 30.0}, {30.4, 31.2}, {36.2, 39.2}, silence(5), {34.2, 36.2}, {0.0, 2.0}},
       0},
      // Beyond the search for the reference going on a little later: found
      // again after a few unmatched pieces.
      {"a stretch of 0.8 s lost",
       {silence(1), {kStart, 30.0}, {30.8, 31.6}, {36.6, 39.2}, silence(5), {34.2, 36.2}, {0.0, 2.0}},
       0},
      {"no seek back while paused",
       {silence(1), {kStart, 31.2}, {36.2, 39.2}, silence(5), {39.2, 41.2}, {0.0, 2.0}},
       1},
      {"a seek of 3 s instead of 5",
       {silence(1), {kStart, 31.2}, {34.2, 37.2}, silence(5), {32.2, 34.2}, {0.0, 2.0}},
       1},
      {"straight on through the seeks", {silence(1), {kStart, 34.2}, silence(5), {34.2, 38.2}}, 1},
      {"no Home", {silence(1), {kStart, 31.2}, {36.2, 39.2}, silence(5), {34.2, 38.2}}, 1},
      {"a silence no pause explains",
       {silence(1),
        {kStart, 31.2},
        silence(2),
        {31.2, 32.0},
        {37.0, 39.2},
        silence(5),
        {34.2, 36.2},
        {0.0, 2.0}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string recordingPath = std::string(folder) + "/recording.s16";
    const std::vector<int16_t> recording = assemble(reference, c.pieces);
    ASSERT_TRUE(writeSamples(recordingPath, recording.data(), recording.size()));
    const Options options = {{"--recording", recordingPath},
                             {"--reference", referencePath},
                             {"--start", "28.200000762939453"},
                             {"--events", "+5,pause,-5,home"}};
    EXPECT_EQ(compareSeeksCommand(options), c.expected);
    std::remove(recordingPath.c_str());
  }
  std::remove(referencePath.c_str());
  rmdir(folder);
}

}  // namespace
