// The song in readable form (tracks, arrangement, patterns, drum releases) and its packing,
// at compile time, into the binary16 word list that the synthesizer reads.
#include "data/song_data.h"

#include <cstddef>

#include "data/binary16.h"

namespace {

using namespace song;

// ------------------------------------------------------------------------------- tracks

struct Track {
  int synth;       // voice; kDrumTrackSynth for a drum track
  double level;    // trk_norm
  double release;  // trk_rel, bars
};

// Synth ids: 92 melody, 6 bell stabs, 23 chord pad, 108 and 118 the two basses, 14 and 42
// the sixteenth-note lines. Pre-start and slide are 0 for every track.
constexpr std::array<Track, kTrackCount> kTracks{{
    {92, 0.9, 2.3},
    {6, 0.8, 0.4},
    {23, 0.4, 0.9},
    {108, 0.8, 0.5},
    {118, 2.0, 0.04},
    {14, 0.66, 0.4},
    {42, 0.8, 0.8},
    {kDrumTrackSynth, 0.6, 0.73},
    {kDrumTrackSynth, 0.9, 0.73},
    {kDrumTrackSynth, 1.0, 0.73},
}};

// -------------------------------------------------------------------------- arrangement

// `count` modules of `length` bars, back to back from `firstBar`, each playing `pattern`
// transposed by `transposition` semitones. Runs are listed track by track, in bar order.
struct ModuleRun {
  int track;
  int firstBar;
  int count;
  int length;
  int pattern;
  int transposition;
};

constexpr ModuleRun kArrangement[] = {
    // Track 0: the melody, an octave down the first time.
    {0, 16, 1, 8, 12, -12},
    {0, 24, 2, 8, 12, 0},
    // Track 1: bell stabs three octaves up.
    {1, 4, 3, 4, 11, 36},
    // Track 2: the chord pad, an octave up in the last part.
    {2, 0, 4, 2, 10, 0},
    {2, 24, 1, 2, 10, 0},
    {2, 28, 1, 2, 10, 0},
    {2, 40, 1, 2, 10, 12},
    {2, 44, 1, 2, 10, 12},
    {2, 48, 1, 2, 10, 12},
    {2, 52, 1, 2, 10, 12},
    // Track 3: the bass, alternating endings, two octaves up (three in bars 16-24).
    {3, 0, 3, 4, 7, 24},
    {3, 12, 1, 4, 13, 24},
    {3, 16, 1, 4, 7, 36},
    {3, 20, 1, 4, 13, 36},
    {3, 24, 1, 4, 7, 24},
    {3, 28, 1, 4, 13, 24},
    {3, 32, 1, 4, 7, 24},
    {3, 36, 1, 4, 13, 24},
    {3, 40, 1, 4, 7, 12},
    {3, 44, 1, 4, 13, 12},
    {3, 48, 2, 4, 0, 0},
    // Track 4: the second bass, the same patterns untransposed.
    {4, 0, 3, 4, 7, 0},
    {4, 12, 1, 4, 13, 0},
    {4, 16, 1, 4, 7, 0},
    {4, 20, 1, 4, 13, 0},
    {4, 24, 1, 4, 7, 0},
    {4, 28, 1, 4, 13, 0},
    {4, 32, 1, 4, 7, 0},
    {4, 36, 1, 4, 13, 0},
    {4, 40, 1, 4, 7, 0},
    {4, 44, 1, 4, 13, 0},
    {4, 48, 2, 4, 0, 0},
    // Track 5: the varied sixteenth line, then the plain one from bar 40.
    {5, 8, 2, 4, 6, 12},
    {5, 16, 6, 4, 6, 0},
    {5, 40, 4, 4, 0, 0},
    // Track 6: the plain sixteenth line an octave up.
    {6, 40, 4, 4, 0, 12},
    // Track 7: drums.
    {7, 4, 4, 1, 15, 0},
    {7, 12, 4, 1, 3, 0},
    {7, 16, 8, 1, 4, 0},
    {7, 27, 1, 1, 1, 0},
    {7, 31, 1, 1, 1, 0},
    {7, 32, 16, 1, 4, 0},
    {7, 48, 7, 1, 9, 0},
    // Track 8: drums.
    {8, 8, 8, 1, 9, 0},
    {8, 16, 11, 1, 1, 0},
    {8, 27, 1, 1, 9, 0},
    {8, 28, 3, 1, 1, 0},
    {8, 31, 1, 1, 9, 0},
    {8, 32, 20, 1, 1, 0},
    {8, 52, 4, 1, 14, 0},
    // Track 9: drums.
    {9, 4, 4, 1, 9, 0},
    {9, 8, 8, 1, 5, 0},
    {9, 16, 8, 1, 2, 0},
    {9, 24, 8, 1, 8, 0},
    {9, 32, 16, 1, 2, 0},
    {9, 48, 8, 1, 8, 0},
};

// ----------------------------------------------------------------------------- patterns

struct Note {
  double on;        // bars from the module start
  double off;
  double pitch;     // semitones above C1, or the drum number on a drum track
  double velocity;
};

// A note on the sixteenth grid: start and length in sixteenths of a bar.
constexpr Note sixteenth(int start, int length, int pitch, double velocity = 1.0) {
  return {start / 16.0, (start + length) / 16.0, static_cast<double>(pitch), velocity};
}

// The melodic lines keep to the scale E F G# A B C D (pitch classes 4 5 8 9 11 0 2).

// Pattern 0: the sixteenth-note line over four bars, E, A, D and E arpeggios.
constexpr Note kPattern0[] = {
    // bar 1
    sixteenth(0, 1, 16), sixteenth(1, 1, 20), sixteenth(3, 1, 23), sixteenth(4, 1, 28),
    sixteenth(6, 1, 23), sixteenth(7, 1, 20), sixteenth(9, 1, 17), sixteenth(10, 1, 20),
    sixteenth(12, 1, 23), sixteenth(13, 1, 29), sixteenth(14, 1, 28),
    // bar 2
    sixteenth(16, 1, 16), sixteenth(17, 1, 21), sixteenth(18, 1, 24), sixteenth(19, 1, 28),
    sixteenth(20, 1, 24), sixteenth(22, 1, 21), sixteenth(23, 1, 17), sixteenth(24, 1, 21),
    sixteenth(26, 1, 24), sixteenth(27, 1, 28), sixteenth(28, 1, 26), sixteenth(30, 1, 24),
    // bar 3
    sixteenth(32, 1, 14), sixteenth(33, 1, 17), sixteenth(35, 1, 21), sixteenth(36, 1, 26),
    sixteenth(38, 1, 21), sixteenth(39, 1, 17), sixteenth(41, 1, 14), sixteenth(42, 1, 17),
    sixteenth(44, 1, 21), sixteenth(45, 1, 24), sixteenth(46, 1, 23),
    // bar 4
    sixteenth(48, 1, 16), sixteenth(49, 1, 20), sixteenth(51, 1, 23), sixteenth(52, 1, 28),
    sixteenth(54, 1, 29), sixteenth(55, 1, 28), sixteenth(57, 1, 26), sixteenth(58, 1, 23),
    sixteenth(60, 1, 20), sixteenth(61, 1, 17), sixteenth(62, 1, 14),
};

// Pattern 6: pattern 0 with seven notes lifted (marked), reaching up to C.
constexpr Note kPattern6[] = {
    // bar 1
    sixteenth(0, 1, 16), sixteenth(1, 1, 20), sixteenth(3, 1, 23), sixteenth(4, 1, 28),
    sixteenth(6, 1, 23), sixteenth(7, 1, 20), sixteenth(9, 1, 17), sixteenth(10, 1, 20),
    sixteenth(12, 1, 23), sixteenth(13, 1, 32) /* was 29 */, sixteenth(14, 1, 28),
    // bar 2
    sixteenth(16, 1, 16), sixteenth(17, 1, 21), sixteenth(18, 1, 24), sixteenth(19, 1, 33) /* 28 */,
    sixteenth(20, 1, 24), sixteenth(22, 1, 21), sixteenth(23, 1, 17), sixteenth(24, 1, 21),
    sixteenth(26, 1, 24), sixteenth(27, 1, 36) /* 28 */, sixteenth(28, 1, 26), sixteenth(30, 1, 24),
    // bar 3
    sixteenth(32, 1, 14), sixteenth(33, 1, 17), sixteenth(35, 1, 21), sixteenth(36, 1, 29) /* 26 */,
    sixteenth(38, 1, 21), sixteenth(39, 1, 17), sixteenth(41, 1, 14), sixteenth(42, 1, 17),
    sixteenth(44, 1, 21), sixteenth(45, 1, 24), sixteenth(46, 1, 23),
    // bar 4
    sixteenth(48, 1, 16), sixteenth(49, 1, 20), sixteenth(51, 1, 23), sixteenth(52, 1, 32) /* 28 */,
    sixteenth(54, 1, 35) /* 29 */, sixteenth(55, 1, 33) /* 28 */, sixteenth(57, 1, 26),
    sixteenth(58, 1, 23), sixteenth(60, 1, 20), sixteenth(61, 1, 17), sixteenth(62, 1, 14),
};

// Pattern 7: the bass riff in octave jumps, one chord tone per bar under the held notes
// above it (the pad's E and B, the bells' E, the melody): bar 1 E, then B and G# of the E
// chord where the melody's opening leans on F; bar 2 A under the melody's F-A-C, then E,
// D and B; bar 3 A in octaves, then B; bar 4 A in octaves, ending on a D-to-B leap that
// leads back to E.
// No note stands a semitone from a held note above it for more than a sixteenth.
constexpr double kBassVelocity = 4.0;
constexpr Note kPattern7[] = {
    sixteenth(0, 3, 4, kBassVelocity),  sixteenth(4, 2, 16, kBassVelocity),
    sixteenth(8, 3, 11, kBassVelocity), sixteenth(12, 2, 8, kBassVelocity),
    sixteenth(16, 3, 9, kBassVelocity), sixteenth(20, 2, 16, kBassVelocity),
    sixteenth(24, 2, 14, kBassVelocity), sixteenth(28, 2, 11, kBassVelocity),
    sixteenth(32, 3, 9, kBassVelocity), sixteenth(36, 2, 21, kBassVelocity),
    sixteenth(40, 3, 9, kBassVelocity), sixteenth(44, 2, 11, kBassVelocity),
    sixteenth(48, 3, 9, kBassVelocity), sixteenth(52, 2, 21, kBassVelocity),
    sixteenth(56, 3, 2, kBassVelocity), sixteenth(60, 3, 23, kBassVelocity),
};

// Pattern 13: the same riff with a faster ending from 3.375 bars on: E, C, B, B (the C
// under the melody's closing A and C, the B its leading tone back to E).
constexpr Note kPattern13[] = {
    sixteenth(0, 3, 4, kBassVelocity),  sixteenth(4, 2, 16, kBassVelocity),
    sixteenth(8, 3, 11, kBassVelocity), sixteenth(12, 2, 8, kBassVelocity),
    sixteenth(16, 3, 9, kBassVelocity), sixteenth(20, 2, 16, kBassVelocity),
    sixteenth(24, 2, 14, kBassVelocity), sixteenth(28, 2, 11, kBassVelocity),
    sixteenth(32, 3, 9, kBassVelocity), sixteenth(36, 2, 21, kBassVelocity),
    sixteenth(40, 3, 9, kBassVelocity), sixteenth(44, 2, 11, kBassVelocity),
    sixteenth(48, 3, 9, kBassVelocity), sixteenth(52, 2, 21, kBassVelocity),
    sixteenth(54, 2, 4, kBassVelocity), sixteenth(56, 2, 0, kBassVelocity),
    sixteenth(60, 1, 11, kBassVelocity), sixteenth(62, 1, 23, kBassVelocity),
};

// Pattern 10: the E chord of the pad.
constexpr Note kPattern10[] = {
    {0.0, 1.875, 28, 1.0},
    {0.0, 1.75, 47, 1.0},
    {0.0, 1.8125, 64, 1.0},
};

// Pattern 11: the bell stabs on E.
constexpr Note kPattern11[] = {
    {0.125, 0.5, 16, 4.0},   {0.75, 1.0, 16, 4.0},    {1.125, 2.0, 16, 4.0},
    {2.375, 2.75, 16, 4.0},  {2.75, 3.0, 16, 4.0},    {3.125, 3.9375, 16, 4.0},
};

// Pattern 12: the melody over eight bars, a rising answer an octave up in bars 5 to 7
// that peaks on a passing G (67) and falls back to E.
constexpr Note kPattern12[] = {
    // bar 1: B pickup, then the run E F G# A
    {0.0, 0.13, 23, 1.0}, sixteenth(1, 1, 40), sixteenth(3, 1, 41), sixteenth(5, 1, 44),
    sixteenth(6, 1, 45), sixteenth(8, 2, 47), sixteenth(10, 1, 45), sixteenth(11, 1, 44),
    sixteenth(12, 2, 41), sixteenth(14, 2, 40),
    // bar 2
    sixteenth(16, 2, 41), sixteenth(18, 1, 44), sixteenth(19, 1, 45), sixteenth(20, 2, 48),
    sixteenth(22, 1, 47), sixteenth(23, 1, 45), sixteenth(24, 4, 44), sixteenth(28, 2, 40),
    sixteenth(30, 2, 41),
    // bar 3
    sixteenth(32, 1, 35), sixteenth(33, 1, 40), sixteenth(34, 1, 44), sixteenth(35, 1, 47),
    sixteenth(36, 2, 52), sixteenth(38, 1, 53), sixteenth(39, 1, 52), sixteenth(40, 2, 50),
    sixteenth(42, 1, 48), sixteenth(43, 1, 47), sixteenth(44, 2, 45), sixteenth(46, 2, 44),
    // bar 4
    sixteenth(48, 2, 45), sixteenth(50, 2, 47), sixteenth(52, 1, 48), sixteenth(53, 1, 47),
    sixteenth(54, 1, 45), sixteenth(55, 1, 44), sixteenth(56, 4, 41), sixteenth(60, 4, 40),
    // bar 5
    sixteenth(64, 1, 52), sixteenth(65, 1, 53), sixteenth(66, 1, 56), sixteenth(67, 1, 57),
    sixteenth(68, 2, 59), sixteenth(70, 1, 57), sixteenth(71, 1, 56), sixteenth(72, 2, 53),
    sixteenth(74, 2, 52), sixteenth(76, 2, 50), sixteenth(78, 2, 48),
    // bar 6
    sixteenth(80, 2, 47), sixteenth(82, 1, 48), sixteenth(83, 1, 50), sixteenth(84, 2, 52),
    sixteenth(86, 2, 53), sixteenth(88, 1, 56), sixteenth(89, 1, 57), sixteenth(90, 1, 59),
    sixteenth(91, 1, 60), sixteenth(92, 2, 62), sixteenth(94, 2, 64),
    // bar 7
    sixteenth(96, 2, 65), sixteenth(98, 1, 67), sixteenth(99, 1, 65), sixteenth(100, 2, 64),
    sixteenth(102, 1, 62), sixteenth(103, 1, 60), sixteenth(104, 2, 59), sixteenth(106, 1, 57),
    sixteenth(107, 1, 56), sixteenth(108, 2, 53), sixteenth(110, 2, 52),
    // bar 8
    sixteenth(112, 2, 53), sixteenth(114, 1, 52), sixteenth(115, 1, 50), sixteenth(116, 2, 48),
    sixteenth(118, 2, 47), sixteenth(120, 2, 44), sixteenth(122, 2, 45), sixteenth(124, 4, 40),
};

// Drum patterns, one bar each; the pitch is the drum number.
// 0 ducks the synth tracks (no sound), 2 noise crash, 5 kick, 6 closed hi-hat, 7 and 37
// toms and snare layers, 38 metallic tick, 40 low tom, 42 snare tail, 44 shaker.

// Pattern 1: a crash under off-beat hi-hats.
constexpr Note kPattern1[] = {
    {0.0, 0.25, 2, 0.3},
    {0.125, 0.1875, 6, 1.0}, {0.19, 0.25, 6, 0.8},  {0.375, 0.4375, 6, 1.0},
    {0.44, 0.5, 6, 0.8},     {0.625, 0.6875, 6, 1.0}, {0.69, 0.75, 6, 0.8},
    {0.75, 0.81, 6, 0.1},    {0.81, 0.87, 6, 0.3},  {0.875, 0.9375, 6, 1.0},
    {0.94, 1.0, 6, 0.9},
};

// Pattern 2: four on the floor with the ducking trigger, toms and a snare tail.
constexpr Note kPattern2[] = {
    {0.0, 0.0625, 0, 1.0},  {0.0, 0.125, 7, 1.0},  {0.0, 0.125, 37, 1.0},  {0.125, 0.255, 42, 0.3},
    {0.25, 0.3125, 0, 1.0}, {0.25, 0.375, 7, 1.0}, {0.25, 0.375, 37, 1.0}, {0.375, 0.505, 42, 0.3},
    {0.5, 0.5625, 0, 1.0},  {0.5, 0.625, 7, 1.0},  {0.5, 0.625, 37, 1.0},  {0.625, 0.755, 42, 0.3},
    {0.75, 0.8125, 0, 1.0}, {0.75, 0.875, 7, 1.0}, {0.75, 0.875, 37, 1.0}, {0.875, 1.0, 42, 0.3},
};

// Pattern 3: metallic ticks.
constexpr Note kPattern3[] = {
    {0.0, 0.06, 38, 0.3},     {0.38, 0.44, 38, 0.3},     {0.625, 0.685, 38, 0.3},
    {0.8125, 0.8725, 38, 0.4}, {0.9375, 0.9975, 38, 0.2},
};

// Pattern 4: the shaker on every sixteenth but the quarters, accented in threes.
constexpr Note kPattern4[] = {
    {0.0625, 0.1225, 44, 0.3},  {0.125, 0.185, 44, 0.5},   {0.1875, 0.2475, 44, 0.75},
    {0.3125, 0.3725, 44, 0.3},  {0.375, 0.435, 44, 0.5},   {0.4375, 0.4975, 44, 0.75},
    {0.5625, 0.6225, 44, 0.3},  {0.625, 0.685, 44, 0.5},   {0.6875, 0.7475, 44, 0.75},
    {0.8125, 0.8725, 44, 0.3},  {0.875, 0.935, 44, 0.5},   {0.9375, 0.9975, 44, 0.75},
};

// Pattern 5: four on the floor with the ducking trigger, a tom and a snare tail.
constexpr Note kPattern5[] = {
    {0.0, 0.0625, 0, 1.0},  {0.0, 0.125, 37, 1.0},  {0.0, 0.13, 42, 0.3},
    {0.25, 0.3125, 0, 1.0}, {0.25, 0.375, 37, 1.0}, {0.25, 0.38, 42, 0.3},
    {0.5, 0.5625, 0, 1.0},  {0.5, 0.625, 37, 1.0},  {0.5, 0.63, 42, 0.3},
    {0.75, 0.8125, 0, 1.0}, {0.75, 0.875, 37, 1.0}, {0.75, 0.875, 42, 0.3},
};

// Pattern 8: one kick with tom and low tom on the downbeat.
constexpr Note kPattern8[] = {
    {0.0, 0.03125, 0, 1.0}, {0.0, 0.5, 5, 1.0}, {0.0, 0.25, 37, 1.0}, {0.125, 0.625, 40, 1.0},
};

// Pattern 9: crash and low tom on the second half.
constexpr Note kPattern9[] = {
    {0.5, 1.0, 2, 1.0}, {0.5, 1.0, 40, 1.0},
};

// Pattern 14: a crash with three hi-hats.
constexpr Note kPattern14[] = {
    {0.0, 1.0, 2, 1.0}, {0.125, 0.1875, 6, 1.0}, {0.1875, 0.25, 6, 1.0}, {0.25, 0.3125, 6, 1.0},
};

// Pattern 15: the ducking trigger alone, on the half bar.
constexpr Note kPattern15[] = {
    {0.5, 0.53125, 0, 1.0},
};

struct PatternRef {
  const Note* notes;
  int count;
};

template <std::size_t N>
constexpr PatternRef ref(const Note (&notes)[N]) {
  return {notes, static_cast<int>(N)};
}

constexpr std::array<PatternRef, kPatternCount> kPatterns{{
    ref(kPattern0), ref(kPattern1), ref(kPattern2), ref(kPattern3),
    ref(kPattern4), ref(kPattern5), ref(kPattern6), ref(kPattern7),
    ref(kPattern8), ref(kPattern9), ref(kPattern10), ref(kPattern11),
    ref(kPattern12), ref(kPattern13), ref(kPattern14), ref(kPattern15),
}};

// ------------------------------------------------------------------------ drum releases

// Release of each drum number, in bars; numbers that no note plays keep 0.
constexpr std::array<double, kDrumCount> drumReleases() {
  std::array<double, kDrumCount> release{};
  release[2] = 0.73;
  release[5] = 0.25;
  release[6] = 0.1;
  release[7] = 0.36;
  release[37] = 0.02;
  return release;
}

// ------------------------------------------------------------------------------ packing

constexpr int moduleCount() {
  int count = 0;
  for (const ModuleRun& run : kArrangement) count += run.count;
  return count;
}

constexpr int noteCount() {
  int count = 0;
  for (const PatternRef& pattern : kPatterns) count += pattern.count;
  return count;
}

// Every track has at least one module, listed in ascending start order and not overlapping;
// the sequencer's window searches rely on it.
constexpr bool arrangementIsOrdered() {
  int previousTrack = -1;
  int previousEnd = 0;
  for (const ModuleRun& run : kArrangement) {
    if (run.count < 1 || run.track < previousTrack || run.track >= kTrackCount) return false;
    if (run.track != previousTrack) {
      if (run.track != previousTrack + 1) return false;  // a track without modules
      previousTrack = run.track;
    } else if (run.firstBar < previousEnd) {
      return false;
    }
    previousEnd = run.firstBar + run.count * run.length;
  }
  return previousTrack == kTrackCount - 1;
}

// Every pattern has at least one note, in ascending start order, each ending after it starts.
constexpr bool patternsAreOrdered() {
  for (const PatternRef& pattern : kPatterns) {
    if (pattern.count < 1) return false;
    for (int i = 0; i < pattern.count; ++i) {
      if (pattern.notes[i].off <= pattern.notes[i].on) return false;
      if (i > 0 && pattern.notes[i].on < pattern.notes[i - 1].on) return false;
    }
  }
  return true;
}

static_assert(moduleCount() == kModuleCount, "the arrangement must hold every module");
static_assert(noteCount() == kNoteCount, "the patterns must hold every note");
// Drum tracks compute no pitch, so their modules carry no transposition.
constexpr bool drumModulesAreUntransposed() {
  for (const ModuleRun& run : kArrangement)
    if (kTracks[run.track].synth == kDrumTrackSynth && run.transposition != 0) return false;
  return true;
}

static_assert(arrangementIsOrdered());
static_assert(drumModulesAreUntransposed());
static_assert(patternsAreOrdered());

constexpr std::array<uint16_t, kWordCount> packSong() {
  std::array<uint16_t, kWordCount> words{};
  auto put = [&words](int index, double value) { words[index] = encodeBinary16(value); };

  // Modules, track by track, and the first module of every track.
  int module = 0;
  int track = -1;
  for (const ModuleRun& run : kArrangement) {
    while (track < run.track) put(trkSepWord(++track), module);
    for (int k = 0; k < run.count; ++k, ++module) {
      const int on = run.firstBar + k * run.length;
      put(modOnWord(module), on);
      put(modOffWord(module), on + run.length);
      put(modPtnWord(module), run.pattern);
      put(modTranspWord(module), run.transposition);
    }
  }
  put(trkSepWord(kTrackCount), module);

  for (int i = 0; i < kTrackCount; ++i) {
    put(trkSynWord(i), kTracks[i].synth);
    put(trkNormWord(i), kTracks[i].level);
    put(trkRelWord(i), kTracks[i].release);
    put(trkPreWord(i), 0.0);
    put(trkSlideWord(i), 0.0);
  }

  // Notes, pattern by pattern, and the first note of every pattern.
  int note = 0;
  for (int p = 0; p < kPatternCount; ++p) {
    put(ptnSepWord(p), note);
    for (int k = 0; k < kPatterns[p].count; ++k, ++note) {
      const Note& n = kPatterns[p].notes[k];
      put(noteOnWord(note), n.on);
      put(noteOffWord(note), n.off);
      put(notePitchWord(note), n.pitch);
      put(notePanWord(note), 0.0);
      put(noteVelWord(note), n.velocity);
      put(noteSlideWord(note), 0.0);
      put(noteAuxWord(note), 0.0);
    }
  }
  put(ptnSepWord(kPatternCount), note);

  const std::array<double, kDrumCount> release = drumReleases();
  for (int d = 0; d < kDrumCount; ++d) put(drumRelWord(d), release[d]);
  return words;
}

constexpr std::array<uint16_t, kWordCount> kPacked = packSong();

// The layout: where each field begins, and the length of the list.
static_assert(trkSepWord(0) == 0 && trkSynWord(0) == 11 && trkNormWord(0) == 21);
static_assert(trkRelWord(0) == 31 && trkPreWord(0) == 41 && trkSlideWord(0) == 51);
static_assert(modOnWord(0) == 61 && modOffWord(0) == 262 && modPtnWord(0) == 463);
static_assert(modTranspWord(0) == 664 && ptnSepWord(0) == 865);
static_assert(noteOnWord(0) == 882 && noteOffWord(0) == 1162 && notePitchWord(0) == 1442);
static_assert(notePanWord(0) == 1722 && noteVelWord(0) == 2002 && noteSlideWord(0) == 2282);
static_assert(noteAuxWord(0) == 2562 && drumRelWord(0) == 2842);
static_assert(drumRelWord(kDrumCount - 1) == 2889 && kWordCount == 2890);
static_assert(kWordCount <= 2 * kTextureWidth * kTextureHeight);

// The stored values of the track parameters and drum releases.
static_assert(kPacked[trkNormWord(0)] == 0x3B33 && kPacked[trkRelWord(0)] == 0x409A);
static_assert(kPacked[trkNormWord(1)] == 0x3A66 && kPacked[trkRelWord(1)] == 0x3666);
static_assert(kPacked[trkNormWord(2)] == 0x3666 && kPacked[trkRelWord(2)] == 0x3B33);
static_assert(kPacked[trkNormWord(3)] == 0x3A66 && kPacked[trkRelWord(3)] == 0x3800);
static_assert(kPacked[trkNormWord(4)] == 0x4000 && kPacked[trkRelWord(4)] == 0x291F);
static_assert(kPacked[trkNormWord(5)] == 0x3948 && kPacked[trkRelWord(5)] == 0x3666);
static_assert(kPacked[trkNormWord(6)] == 0x3A66 && kPacked[trkRelWord(6)] == 0x3A66);
static_assert(kPacked[trkNormWord(7)] == 0x38CD && kPacked[trkRelWord(7)] == 0x39D7);
static_assert(kPacked[trkNormWord(8)] == 0x3B33 && kPacked[trkRelWord(8)] == 0x39D7);
static_assert(kPacked[trkNormWord(9)] == 0x3C00 && kPacked[trkRelWord(9)] == 0x39D7);
static_assert(kPacked[drumRelWord(2)] == 0x39D7 && kPacked[drumRelWord(5)] == 0x3400);
static_assert(kPacked[drumRelWord(6)] == 0x2E66 && kPacked[drumRelWord(7)] == 0x35C3);
static_assert(kPacked[drumRelWord(37)] == 0x251F && kPacked[drumRelWord(0)] == 0);

// Module and note ranges of the tracks and patterns.
static_assert(kPacked[trkSepWord(0)] == encodeBinary16(0) && kPacked[trkSepWord(1)] == encodeBinary16(3));
static_assert(kPacked[trkSepWord(7)] == encodeBinary16(60) && kPacked[trkSepWord(9)] == encodeBinary16(149));
static_assert(kPacked[trkSepWord(10)] == encodeBinary16(201));
static_assert(kPacked[ptnSepWord(12)] == encodeBinary16(177) && kPacked[ptnSepWord(15)] == encodeBinary16(279));
static_assert(kPacked[ptnSepWord(16)] == encodeBinary16(280));

}  // namespace

const std::array<uint16_t, kWordCount> songDataWords = kPacked;
