#include "tests/e2e/check/sound_exact_match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/fading_feed.h"
#include "tests/e2e/check/check_common.h"

// First frame at or after `from` whose left or right sample is not zero; -1 if none.
int64_t firstSoundingFrame(const std::vector<int16_t>& s, int64_t from) {
  for (int64_t f = std::max<int64_t>(from, 0); 2 * f + 1 < static_cast<int64_t>(s.size()); ++f) {
    if (s[2 * f] != 0 || s[2 * f + 1] != 0) return f;
  }
  return -1;
}

namespace {

// First frame at or after `from` that begins `length` frames of exact zeros; -1 if none.
int64_t firstSilence(const std::vector<int16_t>& s, int64_t from, int64_t length) {
  const int64_t frames = static_cast<int64_t>(s.size()) / 2;
  int64_t runStart = -1;
  for (int64_t f = std::max<int64_t>(from, 0); f < frames; ++f) {
    const bool zero = s[2 * f] == 0 && s[2 * f + 1] == 0;
    if (!zero) {
      runStart = -1;
    } else {
      if (runStart < 0) runStart = f;
      if (f - runStart + 1 >= length) return runStart;
    }
  }
  return -1;
}

// Where each short piece of the recording lies in the reference. A piece is found by its
// first frames and confirmed by all of its samples. A recording client that the machine
// starves of time loses pieces (the server drops what it could not deliver); those show as
// jumps forward, not as other sound.
struct PieceMatch {
  int64_t recordingFrame;
  int64_t referenceFrame;  // -1: the piece is not in the reference
};

constexpr int64_t kPieceFrames = kRate / 20;  // 50 ms

uint64_t frameKey(const std::vector<int16_t>& s, int64_t frame) {
  uint64_t key = 1469598103934665603ull;
  for (int i = 0; i < 8; ++i) key = (key ^ static_cast<uint16_t>(s[2 * frame + i])) * 1099511628211ull;
  return key;
}

bool piecesEqual(const std::vector<int16_t>& a, int64_t a0, const std::vector<int16_t>& b, int64_t b0) {
  return std::equal(a.begin() + 2 * a0, a.begin() + 2 * (a0 + kPieceFrames), b.begin() + 2 * b0);
}

bool pieceIsSilent(const std::vector<int16_t>& s, int64_t frame) {
  return std::all_of(s.begin() + 2 * frame, s.begin() + 2 * (frame + kPieceFrames), [](int16_t v) { return v == 0; });
}

}  // namespace

// The recording holds zeros until playback starts, the soundtrack from the reference's first
// frame on, at least one second of zeros while paused, then the soundtrack again from where it
// stood. Checks that the sounding pieces are the reference, in order, starting at its start,
// and that the sound after the pause goes on where it stopped.
int compareSoundExactly(const std::vector<int16_t>& recording, const std::vector<int16_t>& reference) {
  const int64_t recordingFrames = static_cast<int64_t>(recording.size()) / 2;
  const int64_t referenceFrames = static_cast<int64_t>(reference.size()) / 2;

  std::multimap<uint64_t, int64_t> index;
  for (int64_t f = 0; f + kPieceFrames <= referenceFrames; ++f) index.emplace(frameKey(reference, f), f);

  const int64_t onset = firstSoundingFrame(recording, 0);
  if (onset < 0) {
    std::printf("compare-sound: the recording is silent (%lld frames)\n", static_cast<long long>(recordingFrames));
    return 1;
  }
  const int64_t pause = firstSilence(recording, onset, kRate);
  const int64_t resume = pause < 0 ? -1 : firstSoundingFrame(recording, pause);
  if (pause < 0 || resume < 0) {
    std::printf("compare-sound: no pause of at least 1 s followed by sound in the recording\n");
    return 1;
  }

  // Pieces from the onset, and again from the resume, up to the reference's reach.
  std::vector<PieceMatch> pieces;
  int silentPieces = 0;
  auto matchPieces = [&](int64_t from, int64_t to) {
    for (int64_t f = from; f + kPieceFrames <= std::min(to, recordingFrames); f += kPieceFrames) {
      if (pieceIsSilent(recording, f)) {
        ++silentPieces;
        continue;
      }
      PieceMatch match{f, -1};
      const auto range = index.equal_range(frameKey(recording, f));
      for (auto it = range.first; it != range.second && match.referenceFrame < 0; ++it) {
        if (piecesEqual(recording, f, reference, it->second)) match.referenceFrame = it->second;
      }
      pieces.push_back(match);
    }
  };
  matchPieces(onset, pause);
  const size_t firstPartPieces = pieces.size();
  matchPieces(resume, resume + 5 * kRate);

  int found = 0, jumps = 0, backwards = 0;
  int64_t previous = -1;
  for (const PieceMatch& piece : pieces) {
    if (piece.referenceFrame < 0) continue;
    ++found;
    if (previous >= 0 && piece.referenceFrame < previous) ++backwards;
    if (previous >= 0 && piece.referenceFrame > previous + kPieceFrames) ++jumps;
    previous = piece.referenceFrame;
  }
  const double foundShare = pieces.empty() ? 0.0 : static_cast<double>(found) / pieces.size();
  std::printf("compare-sound: %zu pieces of 50 ms, %d found in the reference (%.1f%%), %d jumps forward "
              "(pieces the recording lost), %d backwards, %d silent\n",
              pieces.size(), found, 100.0 * foundShare, jumps, backwards, silentPieces);

  // Playback starts at the reference's start (the scene's start time): after the fade-in
  // of its first kFadeFrames, the sounding frames are the reference's, the fade's first
  // frame within the reference's first 0.1 s.
  int64_t start = -1;
  const int64_t settled = onset + kFadeFrames;
  if (settled + kPieceFrames <= recordingFrames) {
    const auto range = index.equal_range(frameKey(recording, settled));
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second >= kFadeFrames && it->second - kFadeFrames <= kRate / 10 &&
          std::equal(recording.begin() + 2 * settled, recording.begin() + 2 * (settled + 256),
                     reference.begin() + 2 * it->second)) {
        start = it->second - kFadeFrames;
        break;
      }
    }
  }
  std::printf("compare-sound: the first sound is reference frame %lld\n", static_cast<long long>(start));

  // Around the pause: the last piece before it and the first after it, each found, lie
  // where one continues the other (the device holds its position while paused).
  const PieceMatch* beforePause = nullptr;
  for (size_t i = firstPartPieces; i-- > 0;) {
    if (pieces[i].referenceFrame >= 0) {
      beforePause = &pieces[i];
      break;
    }
  }
  const PieceMatch* afterPause = nullptr;
  for (size_t i = firstPartPieces; i < pieces.size(); ++i) {
    if (pieces[i].referenceFrame >= 0) {
      afterPause = &pieces[i];
      break;
    }
  }
  if (beforePause == nullptr || afterPause == nullptr) {
    std::printf("compare-sound: no recognised sound before or after the pause\n");
    return 1;
  }
  // Where the sound before the pause reached: its last piece plus what followed it.
  const int64_t stoodAt = beforePause->referenceFrame + (pause - beforePause->recordingFrame);
  const int64_t wentOnAt = afterPause->referenceFrame - (afterPause->recordingFrame - resume);
  const double jump = static_cast<double>(wentOnAt - stoodAt) / kRate;
  std::printf("compare-sound: paused %.2f s at reference frame %lld, went on at %lld (%+.3f s)\n",
              static_cast<double>(resume - pause) / kRate, static_cast<long long>(stoodAt),
              static_cast<long long>(wentOnAt), jump);

  // Half the pieces, in order: on a busy machine Wine's stream runs dry now and then, and the
  // server drops what then comes late, each loss spoiling the piece across it too (up to a
  // quarter of the pieces in a run beside four others). Other sound, a wrong start or a jump
  // at the pause finds next to none of them, or fails the checks below. At least 4 s of sound
  // must be found in all: the scenarios record 5 s after the resume.
  const bool pass = foundShare >= 0.5 && found >= 80 && backwards == 0 && start >= 0 &&
                    std::fabs(jump) <= 0.1 && pieces.size() - firstPartPieces >= 40;
  return pass ? 0 : 1;
}
