// The seek check: the recording is the soundtrack played in stretches, each going on from
// where the clock was sent (5 s on, 5 s back, to the start) or where a pause held it.
//
//   e2e_check compare-seeks --recording FILE.s16 --reference FILE.s16 --start T
//             --events E1,E2,...
//
// The reference is the soundtrack from 0 s. The recording starts with silence, then the
// reference from T s; each event then ends one stretch: "+5" and "-5" (the sound goes on
// 5 s further or earlier than where it stood), "home" (from the start of the soundtrack),
// "pause" (a silence, then the sound where it stopped, or where a seek while paused sent
// it). The sound is matched in pieces of 0.1 s by normalized correlation, so a device that
// resamples or mixes still matches. Prints each stretch and event; exits 0 when the events
// happened in this order and the sound between them followed the reference.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/check/check_commands.h"
#include "tests/e2e/check/check_common.h"
#include "tests/e2e/check/sound_correlated_match.h"

namespace {

constexpr long kPiece = kRate / 10;
constexpr float kSilent = 8.0f;       // a piece whose samples all stay below is silence
constexpr double kMatching = 0.9;     // correlation of a piece that is the reference there
constexpr double kClean = 0.98;       // ... and of one that nothing garbled

struct Found {
  long position = -1;
  double correlation = -2.0;
};

// Where in the reference, between lo and hi, the recording's piece at `at` fits best.
Found findPiece(const std::vector<float>& recording, long at, const std::vector<float>& reference, long lo,
                long hi) {
  Found best;
  for (long r = std::max(0L, lo); r <= hi; ++r) {
    const double c = correlation(recording, at, reference, r, kPiece);
    if (c > best.correlation) best = {r, c};
  }
  return best;
}

bool silentPiece(const std::vector<float>& s, long at) {
  for (long i = at; i < at + kPiece && i < static_cast<long>(s.size()); ++i) {
    if (std::fabs(s[i]) > kSilent) return false;
  }
  return true;
}

// Where the piece at `at` fits best among the places the seek `event` can send the sound
// from `predicted`: its new position lies within 0.6 s of its target (the device may still
// play out what it held, and the piece may straddle the change).
Found findJump(const std::vector<float>& recording, long at, const std::vector<float>& reference,
               const std::string& event, long predicted) {
  if (event == "home") return findPiece(recording, at, reference, 0, kRate);
  const long jump = (event == "+5" ? 5 : -5) * static_cast<long>(kRate);
  return findPiece(recording, at, reference, predicted + jump - kRate * 6 / 10, predicted + jump + kRate / 10);
}

// How many of the five pieces after `at` go on from the reference at `position` (a few
// milliseconds of slack each): which of two places a piece matched is the right one, since
// the song repeats itself and one piece can match both.
int piecesGoingOn(const std::vector<float>& recording, long at, const std::vector<float>& reference,
                  long position) {
  int count = 0;
  for (long i = 1; i <= 5; ++i) {
    const long p = at + i * kPiece;
    if (p + kPiece > static_cast<long>(recording.size()) || silentPiece(recording, p)) break;
    const long q = position + i * kPiece;
    if (findPiece(recording, p, reference, q - kRate / 200, q + kRate / 200).correlation >= kMatching) ++count;
  }
  return count;
}

std::vector<std::string> splitEvents(const std::string& text) {
  std::vector<std::string> events;
  std::stringstream in(text);
  std::string event;
  while (std::getline(in, event, ',')) {
    if (!event.empty()) events.push_back(event);
  }
  return events;
}

double seconds(long frames) { return static_cast<double>(frames) / kRate; }

}  // namespace

int compareSeeksCommand(const Options& options) {
  const auto recordingPath = option(options, "--recording");
  const auto referencePath = option(options, "--reference");
  const auto start = numberOption(options, "--start");
  const std::vector<std::string> events = splitEvents(option(options, "--events").value_or(""));
  if (!recordingPath || !referencePath || !start || *start < 0) {
    return fail("compare-seeks needs --recording, --reference, --start T and --events");
  }
  for (const std::string& event : events) {
    if (event != "+5" && event != "-5" && event != "home" && event != "pause") {
      return fail("compare-seeks: unknown event " + event);
    }
  }
  const std::vector<float> recording = toMono(readSamples(*recordingPath));
  const std::vector<float> reference = toMono(readSamples(*referencePath));
  const long onset = firstLoud(recording, 0);
  if (onset < 0) {
    std::printf("compare-seeks: the recording is silent\n");
    return 1;
  }
  // The first stretch: the reference from the start time, found near the onset. A device
  // that is starting may garble or lose its first moments (Wine's does, now and then, up
  // to most of a second), so the comparison begins at the first clean piece within the
  // first 1.5 s, found up to a second on from where the start time would put it.
  const long startFrame = static_cast<long>(*start * kRate);
  long firstAt = onset + kRate / 2;
  Found first;
  for (long at = onset + kPiece; at <= onset + kRate * 3 / 2; at += kPiece) {
    const long expected = startFrame + (at - onset);
    const Found found = findPiece(recording, at, reference, expected - kRate / 4, expected + kRate);
    if (found.correlation > first.correlation) {
      first = found;
      firstAt = at;
    }
    if (found.correlation >= kClean) break;
  }
  std::printf("compare-seeks: sound from %.3f s of the recording; it is the reference at %.3f s "
              "(correlation %.4f)\n",
              seconds(onset), seconds(first.position - (firstAt - onset)), first.correlation);
  if (first.correlation < kMatching) return 1;

  long offset = first.position - firstAt;  // reference frame = recording frame + offset
  size_t next = 0;                          // the next event expected
  bool afterSilence = false;
  long silentFrames = 0;
  int pieces = 0, matched = 0, unmatchedInRow = 0, lost = 0;
  bool ok = true;
  long stretchStart = firstAt;
  const long end = static_cast<long>(recording.size()) - kPiece;
  for (long at = firstAt + kPiece; at <= end && ok; at += kPiece) {
    if (silentPiece(recording, at)) {
      if (!afterSilence) silentFrames = 0;
      afterSilence = true;
      silentFrames += kPiece;
      continue;
    }
    ++pieces;
    // Going on where the sound stood: a few milliseconds of slack, more after a silence
    // (the silence is measured in whole pieces).
    if (afterSilence) offset -= silentFrames;  // the reference stood still while it was silent
    const long predicted = at + offset;
    const long slack = afterSilence ? kPiece * 3 / 2 : kRate / 200;
    const bool pauseExpected = next < events.size() && events[next] == "pause";
    if (afterSilence && !pauseExpected) {
      // A silence that is not a pause: the sound ended (the end of the run) or was lost.
      std::printf("compare-seeks: a silence of %.2f s at %.3f s that no pause explains\n",
                  seconds(silentFrames), seconds(at - silentFrames));
      ok = false;
      break;
    }
    if (afterSilence) {
      std::printf("compare-seeks: pause: %.2f s of silence at %.3f s of the recording\n", seconds(silentFrames),
                  seconds(at - silentFrames));
      ++next;
    }
    Found going = findPiece(recording, at, reference, predicted - slack, predicted + slack);
    bool goesOn = going.correlation >= kMatching;
    // After a pause followed by a seek made while paused, the sound goes on from the seek's
    // place instead; where a piece matches both, the pieces after it decide.
    if (goesOn && afterSilence && next < events.size() && events[next] != "pause") {
      const Found jumped = findJump(recording, at, reference, events[next], predicted);
      if (jumped.correlation >= kMatching && piecesGoingOn(recording, at, reference, jumped.position) >
                                                 piecesGoingOn(recording, at, reference, going.position)) {
        goesOn = false;
      }
    }
    if (goesOn) {
      ++matched;
      unmatchedInRow = 0;
      if (afterSilence) {
        std::printf("compare-seeks:   went on at reference %.3f s (%+.3f s from where it stood)\n",
                    seconds(going.position), seconds(going.position - predicted));
      }
      offset = going.position - at;
      afterSilence = false;
      continue;
    }
    afterSilence = false;
    // Not going on: the next seek (after a pause, from where the sound stood before the
    // silence).
    if (next < events.size() && events[next] != "pause") {
      const std::string& event = events[next];
      const Found jumped = findJump(recording, at, reference, event, predicted);
      if (jumped.correlation >= kMatching) {
        std::printf("compare-seeks: %s at %.3f s of the recording: the reference went from %.3f s to %.3f s "
                    "(%+.3f s) after a stretch of %.2f s\n",
                    event.c_str(), seconds(at), seconds(predicted), seconds(jumped.position),
                    seconds(jumped.position - predicted), seconds(at - stretchStart));
        offset = jumped.position - at;
        stretchStart = at;
        ++next;
        ++matched;
        unmatchedInRow = 0;
        continue;
      }
    }
    // The reference going on a little later: the recording lost what lies between (a
    // recording client the machine starves of time drops what it could not take).
    const Found later = findPiece(recording, at, reference, predicted, predicted + kRate / 2);
    if (later.correlation >= kMatching) {
      offset = later.position - at;
      ++lost;
      ++matched;
      unmatchedInRow = 0;
      continue;
    }
    // A piece that straddles a change, or one the recorder garbled: two in a row are tolerated.
    if (++unmatchedInRow <= 2) continue;
    // Several in a row: the place was lost (a lost stretch, or a piece that straddled a
    // change and matched a beat or two away, the song repeating itself). Found again within
    // a second of where it was, with the next piece going on from there, it is the same
    // stretch; a seek's jump lies farther away.
    const Found again = findPiece(recording, at, reference, predicted - kRate, predicted + kRate);
    if (again.correlation >= kMatching && at + 2 * kPiece <= end &&
        correlation(recording, at + kPiece, reference, again.position + kPiece, kPiece) >= kMatching) {
      offset = again.position - at;
      ++lost;
      ++matched;
      unmatchedInRow = 0;
      continue;
    }
    std::printf("compare-seeks: at %.3f s of the recording the sound is neither the reference going on "
                "(correlation %.4f) nor the next event's\n",
                seconds(at), going.correlation);
    ok = false;
  }
  std::printf("compare-seeks: %d sounding pieces, %d matched (%d after a stretch the recording lost); %zu of %zu "
              "events found\n",
              pieces, matched, lost, next, events.size());
  ok = ok && next == events.size() && pieces > 0 && matched >= pieces * 9 / 10;
  return ok ? 0 : 1;
}
