#include "tests/e2e/check/sound_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/check/check_commands.h"

namespace {

constexpr int64_t kPauseFrames = kRate;          // silence this long is a pause
constexpr int64_t kGapFrames = 4;                // shorter zero runs are the waveform's own
constexpr int64_t kNearFrames = kRate / 200;     // 5 ms
constexpr int64_t kEdgeMarginFrames = kRate / 100;  // a fade's faint first frames may round to 0

double dbfs(int value) { return 20.0 * std::log10(std::max(value, 1) / 32768.0); }

struct Frames {
  const std::vector<int16_t>& s;
  int64_t count() const { return static_cast<int64_t>(s.size()) / 2; }
  bool silent(int64_t f) const { return s[2 * f] == 0 && s[2 * f + 1] == 0; }
  int level(int64_t f) const { return std::max(std::abs(s[2 * f]), std::abs(s[2 * f + 1])); }
  int step(int64_t f) const {
    return std::max(std::abs(s[2 * f] - s[2 * f - 2]), std::abs(s[2 * f + 1] - s[2 * f - 1]));
  }
};

// The edge at sounding frame `frame`, its sound lying toward `direction` (+1 after, -1 before).
SoundEdge edgeAt(const Frames& frames, int64_t frame, int direction, int64_t first, int64_t last) {
  int largest = frames.level(frame);  // the step from the silence to the edge itself
  for (int64_t k = direction > 0 ? 1 : 0; k < kNearFrames; ++k) {
    const int64_t f = frame + direction * k;
    if (f <= first || f > last) break;
    largest = std::max(largest, frames.step(f));
  }
  return {frame, dbfs(frames.level(frame)), dbfs(largest)};
}

}  // namespace

SoundEdges measureSoundEdges(const std::vector<int16_t>& recording) {
  const Frames frames{recording};
  SoundEdges edges;
  int64_t first = 0;
  while (first < frames.count() && frames.silent(first)) ++first;
  if (first == frames.count()) return edges;
  int64_t last = frames.count() - 1;
  while (frames.silent(last)) --last;
  edges.sounds = true;
  edges.start = edgeAt(frames, first, +1, first, last);
  edges.end = edgeAt(frames, last, -1, first, last);

  std::vector<int> steps;
  steps.reserve(static_cast<size_t>(last - first));
  for (int64_t f = first + 1; f <= last; ++f) steps.push_back(frames.step(f));
  const size_t at = std::min(steps.size() - 1, steps.size() * 999 / 1000);
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
  edges.musicStep = dbfs(steps.empty() ? 0 : steps[at]);

  int64_t lastEdge = first;  // the latest sounding frame next to an edge
  for (int64_t f = first; f <= last;) {
    if (!frames.silent(f)) {
      ++f;
      continue;
    }
    int64_t end = f;
    while (end <= last && frames.silent(end)) ++end;
    const int64_t length = end - f;
    if (length >= kPauseFrames) {
      edges.pauses.push_back(edgeAt(frames, f - 1, -1, first, last));
      edges.pauses.push_back(edgeAt(frames, end, +1, first, last));
      lastEdge = end;
    } else if (length >= kGapFrames && f - lastEdge > kEdgeMarginFrames) {
      // A run just after an edge may be a fade's first frames, too faint to be a word.
      bool beforeAPause = false;
      for (int64_t g = end; g <= std::min(last, end + kEdgeMarginFrames); ++g) {
        if (!frames.silent(g)) continue;
        int64_t h = g;
        while (h <= last && frames.silent(h)) ++h;
        if (h - g >= kPauseFrames) beforeAPause = true;
        g = h;
      }
      if (!beforeAPause && last - end > kEdgeMarginFrames) {
        ++edges.gaps;
        edges.gapFrames += length;
      }
    }
    f = end;
  }
  return edges;
}

// Prints the edges and gaps of --recording; passes when the start, each pause's edges and
// the end are no louder than --limit dBFS (default -40), the steps beside them within
// kStepAllowance of the sound's own, and no gap interrupts the sound.
int soundEdgesCommand(const Options& options) {
  const auto path = option(options, "--recording");
  const auto limit = numberOption(options, "--limit", -40.0);
  if (!path || !limit) return fail("sound-edges needs --recording FILE [--limit DBFS]");
  const SoundEdges edges = measureSoundEdges(readSamples(*path));
  if (!edges.sounds) {
    std::printf("sound-edges: the recording is silent\n");
    return 1;
  }
  bool pass = true;
  auto report = [&](const char* what, const SoundEdge& edge) {
    const bool quiet = edge.level <= *limit && edge.nearStep <= edges.musicStep + kStepAllowance;
    pass = pass && quiet;
    std::printf("sound-edges: %s at %.3f s: %.1f dBFS, largest step within 5 ms %.1f dBFS%s\n", what,
                static_cast<double>(edge.frame) / kRate, edge.level, edge.nearStep, quiet ? "" : " (a click)");
  };
  std::printf("sound-edges: the sound's own steps reach %.1f dBFS (99.9th percentile)\n", edges.musicStep);
  report("start", edges.start);
  for (size_t i = 0; i < edges.pauses.size(); ++i) report(i % 2 == 0 ? "into a pause" : "out of a pause", edges.pauses[i]);
  report("end", edges.end);
  std::printf("sound-edges: %d silent gaps inside the sound (%lld frames)\n", edges.gaps,
              static_cast<long long>(edges.gapFrames));
  return pass && edges.gaps == 0 ? 0 : 1;
}
