// The host's note lists against the synthesizer's note windows, walked here as the driver
// walks them (module bisections, the linear skip of ended notes, the drum release carried
// from note to note): at every sampled frame of every band, each (module, note) pair the
// windows process must be in that band's list for its track, and each list must run in the
// driver's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/sound_block_shape.h"
#include "audio/sound_note_lists.h"
#include "audio/sound_renderer.h"
#include "data/binary16.h"
#include "data/song_data.h"

namespace {

using namespace song;

double word(int index) { return decodeBinary16(songDataWords[static_cast<size_t>(index)]); }
int intWord(int index) { return static_cast<int>(word(index)); }

// The pairs the driver processes on track `t` at song position `bt` bars.
std::vector<std::pair<int, int>> processedPairs(int t, double bt) {
  std::vector<std::pair<int, int>> pairs;
  const int first = intWord(trkSepWord(t));
  const int end = intWord(trkSepWord(t + 1));
  const bool drum = intWord(trkSynWord(t)) == kDrumTrackSynth;
  double rel = word(trkRelWord(t));
  const double pre = word(trkPreWord(t));
  int modU = first;
  for (int m = first; m < end; ++m)
    if (bt > word(modOnWord(m)) - pre) modU = m;
  int modL = end - 1;
  for (int m = end - 2; m >= first; --m)
    if (!(bt >= word(modOffWord(m)) + rel)) modL = m;
  for (int m = modL; m <= modU; ++m) {
    const double b = bt - word(modOnWord(m));
    const int p = intWord(modPtnWord(m));
    const int psep0 = intWord(ptnSepWord(p));
    const int psep1 = intWord(ptnSepWord(p + 1));
    int noteU = psep0;
    for (int n = psep0; n < psep1; ++n)
      if (b > word(noteOnWord(n)) - pre) noteU = n;
    int noteL = psep0;
    while (noteL < psep1 - 1 && b >= word(noteOffWord(noteL)) + rel) ++noteL;
    for (int n = noteL; n <= noteU; ++n) {
      if (drum) rel = word(drumRelWord(intWord(notePitchWord(n))));
      const double bon = word(noteOnWord(n)) - pre;
      const double boff = word(noteOffWord(n)) + rel;
      const double bprog = b - bon;
      // A synth track's note outside its gate has no effect; a drum note sets the release.
      if (drum || (bprog > 0. && bprog < boff - bon)) pairs.emplace_back(m, n);
    }
  }
  return pairs;
}

struct Listed {
  std::vector<std::vector<std::pair<int, int>>> tracks;  // per track, in list order
};

Listed listedIn(const NoteListTexture& lists, int band) {
  Listed listed;
  const float* row = lists.texels.data() + static_cast<size_t>(band) * lists.width * 4;
  for (int t = 0; t < kTrackCount; ++t) {
    std::vector<std::pair<int, int>> pairs;
    const int first = static_cast<int>(row[4 * t]);
    const int count = static_cast<int>(row[4 * t + 1]);
    for (int k = 0; k < count; ++k) {
      const int column = first + kNoteListEntryTexels * k;
      pairs.emplace_back(static_cast<int>(row[4 * column]), static_cast<int>(row[4 * column + 1]));
    }
    listed.tracks.push_back(pairs);
  }
  return listed;
}

TEST(SoundNoteLists, HoldEveryPairTheWindowsProcessInTheirOrder) {
  struct Case {
    int side;
    int block;
  };
  // Blocks around the drum-release carry-over at bar 8, the melody's long releases, the
  // pad's entries and the end of the song.
  const Case cases[] = {{128, 38}, {128, 114}, {128, 190}, {128, 269}, {512, 0}, {512, 4}, {512, 9}, {512, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE("side " + std::to_string(c.side) + " block " + std::to_string(c.block));
    const SoundBlockShape shape = soundBlockShapeFor(c.side);
    const int32_t firstFrame = shape.firstFrameOf(c.block);
    const NoteListTexture lists = buildBlockNoteLists(shape, c.block);
    const int framesPerBand = kNoteListBandRows * shape.width;
    ASSERT_EQ(lists.height, (c.side * c.side + framesPerBand - 1) / framesPerBand);
    size_t checked = 0;
    for (int band = 0; band < lists.height; ++band) {
      const Listed listed = listedIn(lists, band);
      for (int t = 0; t < kTrackCount; ++t) {
        EXPECT_TRUE(std::is_sorted(listed.tracks[t].begin(), listed.tracks[t].end())) << "band " << band;
      }
      for (int n = band * framesPerBand; n < std::min(c.side * c.side, (band + 1) * framesPerBand); n += 61) {
        const double seconds = (firstFrame + n + 0.5 * (c.side + 1)) / kSoundSampleRate;
        const double bt = seconds * static_cast<double>(0.5667f);
        for (int t = 0; t < kTrackCount; ++t) {
          const std::set<std::pair<int, int>> inList(listed.tracks[t].begin(), listed.tracks[t].end());
          for (const auto& pair : processedPairs(t, bt)) {
            EXPECT_TRUE(inList.count(pair)) << "track " << t << " module " << pair.first << " note " << pair.second
                                            << " at frame " << n;
            ++checked;
          }
        }
      }
    }
    if (c.block != 269) {
      EXPECT_GT(checked, 0u);
    }
  }
}

}  // namespace

namespace {

TEST(SoundNoteLists, DrumSlotsFitTheSynthesizersArraysAtEveryBlockSide) {
  for (int side : {128, 256, 512, 1024}) {
    const int most = maxDrumEntriesPerBand(soundBlockShapeFor(side));
    EXPECT_GT(most, 0) << "side " << side;
    EXPECT_LE(most, kDrumSlotCapacity) << "side " << side;
  }
}

TEST(SoundNoteLists, DrumVoiceListsPointAtNotesOfTheirDrum) {
  // Block 114 at 128 x 128 (bar 24): kick, toms, hi-hats and crash. Every slot listed for a
  // voiced drum is a drum entry (the drum tracks are 7 to 9) whose note plays that drum.
  const int side = 128;
  const NoteListTexture lists = buildBlockNoteLists(soundBlockShapeFor(side), 114);
  size_t voiced = 0;
  for (int band = 0; band < lists.height; ++band) {
    const float* row = lists.texels.data() + static_cast<size_t>(band) * lists.width * 4;
    for (int i = 0; i < kVoicedDrumCount; ++i) {
      const int first = static_cast<int>(row[4 * (kTrackCount + i)]);
      const int count = static_cast<int>(row[4 * (kTrackCount + i) + 1]);
      voiced += static_cast<size_t>(count);
      for (int k = first; k < first + count; ++k) {
        // A listed slot points at a drum entry of that drum.
        const int firstDrumColumn = static_cast<int>(row[4 * 7]);
        const int column = firstDrumColumn + kNoteListEntryTexels * static_cast<int>(row[4 * k]);
        const int note = static_cast<int>(row[4 * column + 1]);
        EXPECT_EQ(static_cast<int>(decodeBinary16(songDataWords[static_cast<size_t>(notePitchWord(note))])), kVoicedDrums[i]);
      }
    }
  }
  EXPECT_GT(voiced, 0u);
}

}  // namespace
