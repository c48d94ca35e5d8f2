// The packed song against its layout and its fixed content: track parameters, the
// arrangement of every track, the drum patterns, the fixed melodic notes, the drum releases,
// and the rules the composed lines keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/binary16.h"
#include "data/song_data.h"

using namespace song;

namespace {

// The at() call makes a bad index throw instead of reading past the packed words.
double word(int index) { return decodeBinary16(songDataWords.at(static_cast<size_t>(index))); }
int integerWord(int index) { return static_cast<int>(word(index)); }

// Also valid for track == kTrackCount, where the separator marks the end of the last track; a
// track's modules run from its own separator up to the next one.
int trackFirstModule(int track) { return integerWord(trkSepWord(track)); }
int patternFirstNote(int pattern) { return integerWord(ptnSepWord(pattern)); }

// One placement of a pattern in a track: on and off are in bars from the start of the song, and
// the transposition is in semitones.
struct ModuleFields {
  double on, off;
  int pattern;
  double transposition;
};

ModuleFields moduleAt(int m) {
  return {word(modOnWord(m)), word(modOffWord(m)), integerWord(modPtnWord(m)), word(modTranspWord(m))};
}

// Times are in bars from the start of the pattern, not of the song. In drum patterns the pitch
// field holds the drum number.
struct NoteFields {
  double on, off, pitch, velocity;
};

// Reads the half-open range between two separators, so the last pattern depends on the closing
// separator at kPatternCount.
std::vector<NoteFields> patternNotes(int pattern) {
  std::vector<NoteFields> notes;
  for (int n = patternFirstNote(pattern); n < patternFirstNote(pattern + 1); ++n) {
    notes.push_back({word(noteOnWord(n)), word(noteOffWord(n)), word(notePitchWord(n)), word(noteVelWord(n))});
  }
  return notes;
}

// The value a binary16 word holds for `value`.
double stored(double value) { return decodeBinary16(encodeBinary16(value)); }

}  // namespace

// The limit allows two 16-bit words for each texel of the texture.
TEST(SongData, HoldsTheWordCountAndFitsTheTexture) {
  EXPECT_EQ(songDataWords.size(), 2890u);
  EXPECT_LE(songDataWords.size(), static_cast<size_t>(2 * kTextureWidth * kTextureHeight));
}

// Level and release are compared as raw binary16 words, so no rounding can hide a change: 0x3C00
// is 1.0, 0x4000 is 2.0 and 0x39D7 is about 0.73. The firstModule column also fixes the module
// counts, for example 101 - 60 = 41 modules on track 7.
TEST(SongData, TrackParametersAreTheStoredWords) {
  struct Row {
    int firstModule, synth;
    uint16_t level, release;
  };
  const Row rows[kTrackCount] = {
      {0, 92, 0x3B33, 0x409A},    {3, 6, 0x3A66, 0x3666},     {6, 23, 0x3666, 0x3B33},
      {16, 108, 0x3A66, 0x3800},  {30, 118, 0x4000, 0x291F},  {44, 14, 0x3948, 0x3666},
      {56, 42, 0x3A66, 0x3A66},   {60, 121, 0x38CD, 0x39D7},  {101, 121, 0x3B33, 0x39D7},
      {149, 121, 0x3C00, 0x39D7},
  };
  for (int t = 0; t < kTrackCount; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(trackFirstModule(t), rows[t].firstModule);
    EXPECT_EQ(integerWord(trkSynWord(t)), rows[t].synth);
    EXPECT_EQ(songDataWords[trkNormWord(t)], rows[t].level);
    EXPECT_EQ(songDataWords[trkRelWord(t)], rows[t].release);
    EXPECT_EQ(songDataWords[trkPreWord(t)], 0);
    EXPECT_EQ(songDataWords[trkSlideWord(t)], 0);
  }
  // The closing separator has no row in the table, so it is checked here; without it the last
  // track would have no end.
  EXPECT_EQ(trackFirstModule(kTrackCount), kModuleCount);
}

TEST(SongData, EveryTrackPlaysItsArrangement) {
  // Per track: (start bar, length, pattern, transposition) of each module, in order.
  struct M {
    int bar, length, pattern, transposition;
  };
  // Places equal modules back to back, with `to` as the last start bar, inclusive: run(4, 12, 4,
  // 11, 36) gives starts at 4, 8 and 12, the last one ending at bar 16.
  auto run = [](int from, int to, int length, int pattern, int transposition) {
    std::vector<M> modules;
    for (int bar = from; bar <= to; bar += length) modules.push_back({bar, length, pattern, transposition});
    return modules;
  };
  auto join = [](std::initializer_list<std::vector<M>> parts) {
    std::vector<M> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  std::vector<std::vector<M>> expected(kTrackCount);
  expected[0] = {{16, 8, 12, -12}, {24, 8, 12, 0}, {32, 8, 12, 0}};
  expected[1] = run(4, 12, 4, 11, 36);
  // Two-bar modules: four back to back, two more at 24 and 28, then every four bars from 40.
  expected[2] = join({run(0, 6, 2, 10, 0), {{24, 2, 10, 0}, {28, 2, 10, 0}}, run(40, 52, 4, 10, 12)});
  // The run from bar 40 steps by four bars and so also recorded a length of 4; this puts the
  // length back to 2 and leaves two-bar gaps between those modules.
  for (M& m : expected[2]) m.length = 2;
  const int bassPatterns[14] = {7, 7, 7, 13, 7, 13, 7, 13, 7, 13, 7, 13, 0, 0};
  const int bassTransp[14] = {24, 24, 24, 24, 36, 36, 24, 24, 24, 24, 12, 12, 0, 0};
  // Fourteen modules of four bars cover bars 0 to 56. Tracks 3 and 4 play the same bass patterns,
  // but only track 3 is transposed.
  for (int k = 0; k < 14; ++k) {
    expected[3].push_back({4 * k, 4, bassPatterns[k], bassTransp[k]});
    expected[4].push_back({4 * k, 4, bassPatterns[k], 0});
  }
  expected[5] = join({run(8, 12, 4, 6, 12), run(16, 36, 4, 6, 0), run(40, 52, 4, 0, 0)});
  expected[6] = run(40, 52, 4, 0, 12);
  expected[7] = join({run(4, 7, 1, 15, 0), run(12, 15, 1, 3, 0), run(16, 23, 1, 4, 0), run(27, 27, 1, 1, 0),
                      run(31, 31, 1, 1, 0), run(32, 47, 1, 4, 0), run(48, 54, 1, 9, 0)});
  expected[8] = join({run(8, 15, 1, 9, 0), run(16, 26, 1, 1, 0), run(27, 27, 1, 9, 0), run(28, 30, 1, 1, 0),
                      run(31, 31, 1, 9, 0), run(32, 51, 1, 1, 0), run(52, 55, 1, 14, 0)});
  expected[9] = join({run(4, 7, 1, 9, 0), run(8, 15, 1, 5, 0), run(16, 23, 1, 2, 0), run(24, 31, 1, 8, 0),
                      run(32, 47, 1, 2, 0), run(48, 55, 1, 8, 0)});

  for (int t = 0; t < kTrackCount; ++t) {
    SCOPED_TRACE(t);
    const int first = trackFirstModule(t);
    // A wrong count stops the test here, because the loop below would otherwise read modules that
    // belong to the next track.
    ASSERT_EQ(trackFirstModule(t + 1) - first, static_cast<int>(expected[t].size()));
    for (size_t k = 0; k < expected[t].size(); ++k) {
      SCOPED_TRACE(k);
      const ModuleFields m = moduleAt(first + static_cast<int>(k));
      EXPECT_EQ(m.on, expected[t][k].bar);
      EXPECT_EQ(m.off, expected[t][k].bar + expected[t][k].length);
      EXPECT_EQ(m.pattern, expected[t][k].pattern);
      EXPECT_EQ(m.transposition, expected[t][k].transposition);
    }
  }
}

// Differences between neighbours are the note counts, for example 257 - 177 = 80 notes in pattern
// 12. The extra last entry, 280, closes pattern 15, which holds a single note. Adding or removing
// a note shifts each later entry.
TEST(SongData, PatternsHoldTheirNoteRuns) {
  const int firstNotes[kPatternCount + 1] = {0,   45,  56,  72,  77,  89,  101, 146, 162,
                                             166, 168, 171, 177, 257, 275, 279, 280};
  for (int p = 0; p <= kPatternCount; ++p) EXPECT_EQ(patternFirstNote(p), firstNotes[p]) << p;
}

// Starts may be equal, since chords and stacked drums begin together, but a note of zero length is
// not allowed.
TEST(SongData, NotesAscendWithinPatternsAndEndAfterTheyStart) {
  for (int p = 0; p < kPatternCount; ++p) {
    const auto notes = patternNotes(p);
    for (size_t k = 0; k < notes.size(); ++k) {
      EXPECT_LT(notes[k].on, notes[k].off) << p << " " << k;
      if (k > 0) { EXPECT_LE(notes[k - 1].on, notes[k].on) << p << " " << k; }
    }
  }
  for (int n = 0; n < kNoteCount; ++n) {
    // Comparing the raw word with 0 demands exactly the zero pattern; a stored negative zero would
    // fail.
    EXPECT_EQ(songDataWords[notePanWord(n)], 0);
    EXPECT_EQ(songDataWords[noteSlideWord(n)], 0);
    EXPECT_EQ(songDataWords[noteAuxWord(n)], 0);
  }
}

// Expected notes must be listed in stored order, because they are compared index by index,
// including those that start at the same moment.
TEST(SongData, DrumPatternsAreStoredInFull) {
  struct D {
    double on, off;
    int drum;
    double velocity;
  };
  std::vector<std::vector<D>> expected(kPatternCount);
  expected[1] = {{0, 0.25, 2, 0.3},          {0.125, 0.1875, 6, 1},   {0.18994, 0.25, 6, 0.8},
                 {0.375, 0.4375, 6, 1},      {0.43994, 0.5, 6, 0.8},  {0.625, 0.6875, 6, 1},
                 {0.68994, 0.75, 6, 0.8},    {0.75, 0.81006, 6, 0.1}, {0.81006, 0.87012, 6, 0.3},
                 {0.875, 0.9375, 6, 1},      {0.93994, 1.0, 6, 0.9}};
  // Each quarter of the bar repeats the same group. The last tail is shortened so that it ends
  // with the bar: 0.75 + 0.125 + 0.125 = 1.0, while an earlier one runs slightly past its quarter,
  // as in 0 + 0.125 + 0.12988 = 0.25488.
  for (double q : {0.0, 0.25, 0.5, 0.75}) {
    const double tail = q == 0.75 ? 0.125 : 0.12988;
    expected[2].insert(expected[2].end(), {{q, q + 0.0625, 0, 1}, {q, q + 0.125, 7, 1}, {q, q + 0.125, 37, 1},
                                           {q + 0.125, q + 0.125 + tail, 42, 0.3}});
    expected[5].insert(expected[5].end(), {{q, q + 0.0625, 0, 1}, {q, q + 0.125, 37, 1},
                                           {q, q + (q == 0.75 ? 0.125 : 0.13), 42, 0.3}});
  }
  const double ticks[5] = {0, 0.37988, 0.625, 0.8125, 0.9375};
  const double tickVelocities[5] = {0.3, 0.3, 0.3, 0.4, 0.2};
  for (int k = 0; k < 5; ++k) expected[3].push_back({ticks[k], ticks[k] + 0.06, 38, tickVelocities[k]});
  int accent = 0;
  // The sixteenths on the four beats (0, 4, 8, 12) are left out. The accent counter advances per
  // note, not per step, so steps 1, 2, 3 get 0.3, 0.5, 0.75 and step 5 starts again at 0.3.
  for (int step : {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}) {
    const double accents[3] = {0.3, 0.5, 0.75};
    expected[4].push_back({0.0625 * step, 0.0625 * step + 0.06, 44, accents[accent++ % 3]});
  }
  expected[8] = {{0, 0.03125, 0, 1}, {0, 0.5, 5, 1}, {0, 0.25, 37, 1}, {0.125, 0.625, 40, 1}};
  expected[9] = {{0.5, 1.0, 2, 1}, {0.5, 1.0, 40, 1}};
  expected[14] = {{0, 1.0, 2, 1}, {0.125, 0.1875, 6, 1}, {0.1875, 0.25, 6, 1}, {0.25, 0.3125, 6, 1}};
  expected[15] = {{0.5, 0.53125, 0, 1}};

  for (int p : {1, 2, 3, 4, 5, 8, 9, 14, 15}) {
    SCOPED_TRACE(p);
    const auto notes = patternNotes(p);
    ASSERT_EQ(notes.size(), expected[p].size());
    for (size_t k = 0; k < notes.size(); ++k) {
      SCOPED_TRACE(k);
      // The stored words of the listed values; the "about 0.06" lengths of patterns 3 and 4
      // within a hundredth.
      EXPECT_EQ(notes[k].on, stored(expected[p][k].on));
      if (p == 3 || p == 4)
        EXPECT_NEAR(notes[k].off, expected[p][k].off, 0.01);
      else
        EXPECT_EQ(notes[k].off, stored(expected[p][k].off));
      EXPECT_EQ(notes[k].pitch, expected[p][k].drum);
      // Decimals such as 0.3 have no exact binary16 form. Passing the expected value through
      // stored() turns 0.3 into about 0.30005, the same value the packed word decodes to, so exact
      // equality works.
      EXPECT_EQ(notes[k].velocity, stored(expected[p][k].velocity));
    }
  }
}

// Velocities here are whole numbers, which binary16 holds exactly, so they need no stored(); the
// start and end times do, because of values like 0.13.
TEST(SongData, FixedMelodicNotes) {
  struct N {
    double on, off;
    int pitch;
    double velocity;
  };
  const std::vector<N> chord = {{0, 1.875, 28, 1}, {0, 1.75, 47, 1}, {0, 1.8125, 64, 1}};
  const std::vector<N> stabs = {{0.125, 0.5, 16, 4},  {0.75, 1.0, 16, 4},   {1.125, 2.0, 16, 4},
                                {2.375, 2.75, 16, 4}, {2.75, 3.0, 16, 4},   {3.125, 3.9375, 16, 4}};
  const std::vector<N> melodyOpening = {
      {0, 0.13, 23, 1}, {0.0625, 0.125, 40, 1}, {0.1875, 0.25, 41, 1}, {0.3125, 0.375, 44, 1}, {0.375, 0.4375, 45, 1}};
  // With `whole` false only the opening notes are compared and the pattern may go on, as the
  // 80-note melody does after its first five. A failed ASSERT leaves just this lambda, so the
  // remaining patterns are still checked.
  auto check = [](int pattern, const std::vector<N>& expected, bool whole) {
    SCOPED_TRACE(pattern);
    const auto notes = patternNotes(pattern);
    if (whole) { ASSERT_EQ(notes.size(), expected.size()); }
    ASSERT_GE(notes.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(notes[k].on, stored(expected[k].on)) << k;
      EXPECT_EQ(notes[k].off, stored(expected[k].off)) << k;
      EXPECT_EQ(notes[k].pitch, expected[k].pitch) << k;
      EXPECT_EQ(notes[k].velocity, expected[k].velocity) << k;
    }
  };
  check(10, chord, true);
  check(11, stabs, true);
  check(12, melodyOpening, false);
}

// These lines are held to rules instead of a full note list, so single notes can be rewritten as
// long as count, span, grid, scale and velocity stay. The lowest and highest pitches must actually
// be reached, not merely respected.
TEST(SongData, ComposedLinesKeepTheirCountsRangesGridAndScale) {
  struct Rule {
    int pattern, count;
    double span;
    int lowest, highest;
    double velocity;
  };
  const Rule rules[] = {
      {0, 45, 4, 14, 29, 1}, {6, 45, 4, 14, 36, 1}, {7, 16, 4, 2, 23, 4}, {12, 80, 8, 23, 67, 1}, {13, 18, 4, 0, 23, 4},
  };
  // E F G# A B C D as pitch classes above C.
  auto inScale = [](int pitch) {
    const int pc = pitch % 12;
    return pc == 4 || pc == 5 || pc == 8 || pc == 9 || pc == 11 || pc == 0 || pc == 2;
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.pattern);
    const auto notes = patternNotes(rule.pattern);
    ASSERT_EQ(static_cast<int>(notes.size()), rule.count);
    // The starting values lie outside the pitch range, so the first note replaces both.
    int lowest = 1000, highest = -1000, outOfScale = 0;
    for (size_t k = 0; k < notes.size(); ++k) {
      const NoteFields& n = notes[k];
      const int pitch = static_cast<int>(n.pitch);
      // The cast drops any fraction, so this equality proves that the stored pitch is a whole
      // number.
      EXPECT_EQ(n.pitch, pitch);
      lowest = std::min(lowest, pitch);
      highest = std::max(highest, pitch);
      if (!inScale(pitch)) ++outOfScale;
      EXPECT_EQ(n.velocity, rule.velocity);
      EXPECT_GE(n.on, 0.0);
      EXPECT_LE(n.off, rule.span);
      // Sixteenth grid (the melody's opening B ends at the stored 0.13).
      const bool fixedOpening = rule.pattern == 12 && k == 0;
      // A start on the grid becomes a whole number when multiplied by 16: 0.1875 gives 3 with
      // remainder 0, while 0.13 would give 2.08. Sixteenths at these sizes are exact in binary16,
      // so no tolerance is needed.
      EXPECT_EQ(std::fmod(n.on * 16, 1.0), 0.0) << k;
      if (!fixedOpening) { EXPECT_EQ(std::fmod(n.off * 16, 1.0), 0.0) << k; }
      if (rule.pattern == 0 || rule.pattern == 6) { EXPECT_EQ(n.off - n.on, 0.0625) << k; }
    }
    EXPECT_EQ(lowest, rule.lowest);
    EXPECT_EQ(highest, rule.highest);
    // The melody's top note, 67, is its one passing tone outside the scale.
    EXPECT_EQ(outOfScale, rule.pattern == 12 ? 1 : 0);
  }
}

// Pattern 6 keeps the rhythm of pattern 0 and differs in exactly seven pitches. Pattern 13 follows
// pattern 7 up to bar 3.375, which is sixteenth 54, and then takes another ending. An edit to one
// pattern of a pair usually has to be repeated in the other.
TEST(SongData, VariedLinesDeriveFromTheirOriginals) {
  const auto line = patternNotes(0);
  const auto varied = patternNotes(6);
  ASSERT_EQ(line.size(), varied.size());
  int changed = 0;
  for (size_t k = 0; k < line.size(); ++k) {
    EXPECT_EQ(line[k].on, varied[k].on);
    EXPECT_EQ(line[k].off, varied[k].off);
    if (line[k].pitch != varied[k].pitch) ++changed;
  }
  EXPECT_EQ(changed, 7);

  const auto bass = patternNotes(7);
  const auto otherEnding = patternNotes(13);
  size_t shared = 0;
  while (shared < bass.size() && bass[shared].on < 3.375) ++shared;
  // Also guards the bass[shared - 1] read below, where a zero count would wrap around.
  ASSERT_GT(shared, 0u);
  ASSERT_GE(otherEnding.size(), shared);
  for (size_t k = 0; k < shared; ++k) {
    EXPECT_EQ(bass[k].on, otherEnding[k].on) << k;
    EXPECT_EQ(bass[k].off, otherEnding[k].off) << k;
    EXPECT_EQ(bass[k].pitch, otherEnding[k].pitch) << k;
  }
  // The last common note ends by the branching point and the other ending starts no earlier, so
  // the two parts do not overlap.
  EXPECT_LE(bass[shared - 1].off, 3.375);
  EXPECT_GE(otherEnding[shared].on, 3.375);
  EXPECT_NE(bass[shared].pitch, otherEnding[shared].pitch);
}

// Drums without a case must store a release of exactly zero. The words decode to about 0.73 for
// drum 2, 0.25 for drum 5, 0.1 for drum 6, 0.36 for drum 7 and 0.02 for drum 37. Raising one above
// drum 2's value would also break the tie to the track release checked at the end.
TEST(SongData, DrumReleases) {
  for (int d = 0; d < kDrumCount; ++d) {
    SCOPED_TRACE(d);
    uint16_t expected = 0;
    switch (d) {
      case 2: expected = 0x39D7; break;
      case 5: expected = 0x3400; break;
      case 6: expected = 0x2E66; break;
      case 7: expected = 0x35C3; break;
      case 37: expected = 0x251F; break;
      default: break;
    }
    EXPECT_EQ(songDataWords[drumRelWord(d)], expected);
  }
  // The drum tracks' release equals the longest release of the drums they play.
  EXPECT_EQ(songDataWords[trkRelWord(7)], songDataWords[drumRelWord(2)]);
}
