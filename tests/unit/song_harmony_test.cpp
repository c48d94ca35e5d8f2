// The bass against the held notes above it, read from the packed song: no bass note may
// stand a semitone (a minor second or a major seventh, in any octave) from a sounding pad,
// bell or melody note for longer than a passing sixteenth of a bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/binary16.h"
#include "data/song_data.h"

using namespace song;

namespace {

double word(int index) { return decodeBinary16(songDataWords.at(static_cast<size_t>(index))); }
int integerWord(int index) { return static_cast<int>(word(index)); }

// A note as it sounds in the song: bars from the start, and its pitch in semitones.
struct PlacedNote {
  double on, off;
  int pitch;
};

// Every note of `track`, placed at its module's start and transposed with it.
std::vector<PlacedNote> trackNotes(int track) {
  std::vector<PlacedNote> notes;
  for (int m = integerWord(trkSepWord(track)); m < integerWord(trkSepWord(track + 1)); ++m) {
    const double start = word(modOnWord(m));
    const int pattern = integerWord(modPtnWord(m));
    const int transposition = integerWord(modTranspWord(m));
    for (int n = integerWord(ptnSepWord(pattern)); n < integerWord(ptnSepWord(pattern + 1)); ++n) {
      notes.push_back({start + word(noteOnWord(n)), start + word(noteOffWord(n)),
                       integerWord(notePitchWord(n)) + transposition});
    }
  }
  return notes;
}

bool semitoneApart(int a, int b) {
  const int interval = ((a - b) % 12 + 12) % 12;
  return interval == 1 || interval == 11;
}

// How long `bass` sounds together with any of `upper` a semitone from it (overlaps of
// several upper notes counted once).
double semitoneTime(const PlacedNote& bass, const std::vector<PlacedNote>& upper) {
  std::vector<std::pair<double, double>> spans;
  for (const PlacedNote& u : upper) {
    const double from = std::max(bass.on, u.on);
    const double to = std::min(bass.off, u.off);
    if (to > from && semitoneApart(bass.pitch, u.pitch)) spans.emplace_back(from, to);
  }
  std::sort(spans.begin(), spans.end());
  double total = 0.0;
  double reach = -1.0;
  for (const auto& [from, to] : spans) {
    const double start = std::max(from, reach);
    if (to > start) total += to - start;
    reach = std::max(reach, to);
  }
  return total;
}

constexpr int kMelodyTrack = 0;
constexpr int kBellTrack = 1;
constexpr int kPadTrack = 2;
constexpr int kBassTracks[] = {3, 4};
constexpr double kPassingNote = 1.0 / 16.0;

const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

}  // namespace

// Lists, bar by bar, each bass note held a semitone from an upper note for longer than a
// sixteenth, and fails when there is one.
TEST(SongHarmony, NoBassNoteRubsAgainstAHeldUpperNote) {
  std::vector<PlacedNote> upper;
  for (int track : {kMelodyTrack, kBellTrack, kPadTrack}) {
    const std::vector<PlacedNote> notes = trackNotes(track);
    upper.insert(upper.end(), notes.begin(), notes.end());
  }
  ASSERT_GT(upper.size(), 100u);  // the melody, the bells and the pad are all there
  std::ostringstream rubs;
  int rubbing = 0;
  int bassNotes = 0;
  for (int track : kBassTracks) {
    for (const PlacedNote& bass : trackNotes(track)) {
      ++bassNotes;
      const double together = semitoneTime(bass, upper);
      if (together <= kPassingNote + 1e-9) continue;
      ++rubbing;
      rubs << "bar " << static_cast<int>(std::floor(bass.on)) << ", track " << track << ": bass "
           << kNoteNames[bass.pitch % 12] << " (" << bass.pitch << ") from " << bass.on << " for "
           << together * 16 << " sixteenths\n";
    }
  }
  EXPECT_GT(bassNotes, 400);
  EXPECT_EQ(rubbing, 0) << rubs.str();
}

// The measure itself: a bass F under a held E rubs, a passing one and a fifth do not.
TEST(SongHarmony, TheMeasureCountsOnlySemitonesHeldTogether) {
  const std::vector<PlacedNote> heldE = {{0.0, 1.0, 28}, {0.0, 1.0, 64}};
  EXPECT_DOUBLE_EQ(semitoneTime({0.25, 0.5, 5}, heldE), 0.25);      // F, both Es counted once
  EXPECT_DOUBLE_EQ(semitoneTime({0.9, 1.2, 17}, heldE), 0.1);       // only while the E sounds
  EXPECT_DOUBLE_EQ(semitoneTime({0.25, 0.5, 11}, heldE), 0.0);      // B, a fifth
  EXPECT_DOUBLE_EQ(semitoneTime({0.25, 0.5, 3}, heldE), 0.25);      // D#, a major seventh below
  EXPECT_DOUBLE_EQ(semitoneTime({0.25, 0.3125, 5}, heldE), 0.0625);  // a passing sixteenth
}
