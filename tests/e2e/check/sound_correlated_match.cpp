#include "tests/e2e/check/sound_correlated_match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/e2e/check/check_common.h"

namespace {
constexpr float kLoud = 100.0f;   // above any noise floor: a sound was played
constexpr float kQuiet = 8.0f;    // at or below: silence
}  // namespace

// The first frame louder than kLoud at or after `from`, or -1.
long firstLoud(const std::vector<float>& s, long from) {
  for (long i = std::max(0L, from); i < static_cast<long>(s.size()); ++i) {
    if (std::fabs(s[i]) > kLoud) return i;
  }
  return -1;
}

namespace {

struct Match {
  long position = -1;
  double correlation = -2.0;
};

// Where in `haystack` (positions lo .. hi) the piece needle[at .. at + n) fits best.
Match bestMatch(const std::vector<float>& needle, long at, long n, const std::vector<float>& haystack,
                long lo, long hi) {
  Match best;
  for (long p = std::max(0L, lo); p <= hi; ++p) {
    const double c = correlation(needle, at, haystack, p, n);
    if (c > best.correlation) best = {p, c};
  }
  return best;
}

// The first silent run of at least `length` frames starting at or after `from`; -1 if none.
long silentRun(const std::vector<float>& s, long from, long length, long* end) {
  long start = -1;
  for (long i = std::max(0L, from); i < static_cast<long>(s.size()); ++i) {
    if (std::fabs(s[i]) <= kQuiet) {
      if (start < 0) start = i;
    } else {
      if (start >= 0 && i - start >= length) {
        *end = i;
        return start;
      }
      start = -1;
    }
  }
  return -1;
}

}  // namespace

// The recording holds silence, then the reference from its first frame (nothing of the
// buffer before it); with a pause of S seconds, a silent stretch of about S seconds after
// which the sound goes on where it stopped.
int compareSoundCorrelated(const std::vector<float>& recording, const std::vector<float>& reference,
                           std::optional<double> pause) {
  const long piece = kRate / 4;
  if (reference.size() < static_cast<size_t>(3 * kRate)) return fail("reference too short");
  const long onset = firstLoud(recording, 0);
  if (onset < 0) {
    std::printf("the recording is silent\n");
    return 1;
  }
  // Align a piece 1 s into the reference with the recording near its onset.
  const long refAt = kRate;
  const Match start = bestMatch(reference, refAt, piece, recording, onset + refAt - kRate / 2,
                                onset + refAt + kRate / 4);
  const long aligned = start.position - refAt;  // recording frame of reference frame 0
  const long early = firstLoud(recording, std::max(0L, aligned - kRate));
  std::printf("onset %.3f s; reference start aligned at %.3f s, correlation %.4f; first sound %.3f s before it\n",
              static_cast<double>(onset) / kRate, static_cast<double>(aligned) / kRate,
              start.correlation, static_cast<double>(aligned - early) / kRate);
  bool ok = start.correlation > 0.95;
  // Nothing from before the scene's start: the sound begins within 20 ms of the aligned start.
  ok = ok && aligned - early < kRate / 50;

  if (pause) {
    long gapEnd = -1;
    const long gapStart = silentRun(recording, aligned + kRate / 2,
                                    static_cast<long>(*pause * 0.5 * kRate), &gapEnd);
    if (gapStart < 0) {
      std::printf("no pause of about %.1f s in the recording\n", *pause);
      return 1;
    }
    const long playedBefore = gapStart - aligned;  // reference frames heard before the pause
    if (playedBefore + kRate / 5 + kRate / 2 + piece > static_cast<long>(reference.size())) {
      return fail("the reference ends before the sound after the pause: render a longer one");
    }
    // Before the pause: still aligned.
    const Match before = bestMatch(reference, playedBefore - piece - kRate / 10, piece, recording,
                                   gapStart - piece - kRate / 10 - kRate / 20,
                                   gapStart - piece - kRate / 10 + kRate / 20);
    // After it: the recording goes on from about where it stopped.
    const long afterAt = gapEnd + kRate / 5;
    const Match after = bestMatch(recording, afterAt, piece, reference,
                                  playedBefore + kRate / 5 - kRate / 2,
                                  playedBefore + kRate / 5 + kRate / 2);
    const double jump =
        static_cast<double>(after.position - (playedBefore + kRate / 5)) / kRate;
    std::printf("pause from %.3f s to %.3f s (%.2f s) after %.3f s of sound; before it correlation "
                "%.4f; after it correlation %.4f, resumed %+.3f s from where it stopped\n",
                static_cast<double>(gapStart) / kRate, static_cast<double>(gapEnd) / kRate,
                static_cast<double>(gapEnd - gapStart) / kRate,
                static_cast<double>(playedBefore) / kRate, before.correlation, after.correlation,
                jump);
    ok = ok && before.correlation > 0.95 && after.correlation > 0.95 && std::fabs(jump) < 0.15;
  }
  return ok ? 0 : 1;
}
