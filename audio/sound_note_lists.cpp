#include "audio/sound_note_lists.h"

#include <algorithm>
#include <array>

#include "audio/sound_block_shape.h"
#include "audio/sound_format.h"
#include "data/binary16.h"
#include "data/song_data.h"

namespace {

using namespace song;

// Bars per second of the song's single tempo segment, as the synthesizer holds it.
constexpr double kBarsPerSecond = static_cast<double>(0.5667f);

// Slack in bars around a band's span: far more than the GPU's rounding of the song position
// (below 1e-5 bars), so that a pair that can be in a window at some frame is listed.
constexpr double kSlackBars = 1e-3;

double word(int index) { return decodeBinary16(songDataWords[static_cast<size_t>(index)]); }

// The song in doubles, decoded once.
struct Song {
  std::array<int, kTrackCount + 1> trackSep{};
  std::array<bool, kTrackCount> drumTrack{};
  std::array<double, kTrackCount> trackRel{};
  std::array<double, kTrackCount> trackPre{};
  std::array<double, kModuleCount> modOn{};
  std::array<double, kModuleCount> modOff{};
  std::array<int, kModuleCount> modPtn{};
  std::array<int, kPatternCount + 1> ptnSep{};
  std::array<double, kNoteCount> noteOn{};
  std::array<double, kNoteCount> noteOff{};
  std::array<int, kNoteCount> notePitch{};
  std::array<double, kNoteCount> notePitchValue{};
  std::array<double, kNoteCount> noteVel{};
  std::array<double, kNoteCount> notePan{};
  std::array<double, kNoteCount> noteAux{};
  std::array<double, kModuleCount> modTransp{};
  std::array<double, kDrumCount> drumRel{};
  std::array<int, kNoteCount> lastEnding{};  // the note from its pattern's start to it that ends last
  double maxDrumRel = 0.;

  Song() {
    for (int t = 0; t <= kTrackCount; ++t) trackSep[t] = static_cast<int>(word(trkSepWord(t)));
    for (int t = 0; t < kTrackCount; ++t) {
      drumTrack[t] = static_cast<int>(word(trkSynWord(t))) == kDrumTrackSynth;
      trackRel[t] = word(trkRelWord(t));
      trackPre[t] = word(trkPreWord(t));
    }
    for (int m = 0; m < kModuleCount; ++m) {
      modOn[m] = word(modOnWord(m));
      modOff[m] = word(modOffWord(m));
      modPtn[m] = static_cast<int>(word(modPtnWord(m)));
      modTransp[m] = word(modTranspWord(m));
    }
    for (int p = 0; p <= kPatternCount; ++p) ptnSep[p] = static_cast<int>(word(ptnSepWord(p)));
    for (int n = 0; n < kNoteCount; ++n) {
      noteOn[n] = word(noteOnWord(n));
      noteOff[n] = word(noteOffWord(n));
      notePitchValue[n] = word(notePitchWord(n));
      notePitch[n] = static_cast<int>(notePitchValue[n]);
      noteVel[n] = word(noteVelWord(n));
      notePan[n] = word(notePanWord(n));
      noteAux[n] = word(noteAuxWord(n));
    }
    for (int p = 0; p < kPatternCount; ++p) {
      int best = ptnSep[p];
      for (int n = ptnSep[p]; n < ptnSep[p + 1]; ++n) {
        if (noteOff[n] > noteOff[best]) best = n;
        lastEnding[n] = best;
      }
    }
    for (int d = 0; d < kDrumCount; ++d) {
      drumRel[d] = word(drumRelWord(d));
      maxDrumRel = std::max(maxDrumRel, drumRel[d]);
    }
  }
};

const Song& decodedSong() {
  static const Song decoded;
  return decoded;
}

struct Entry {
  int track, module, note, lastEnding;
  int voicedDrum;  // index into kVoicedDrums of a drum note that can sound in the band, or -1
};

int voicedDrumIndex(int drum) {
  for (int i = 0; i < kVoicedDrumCount; ++i)
    if (kVoicedDrums[i] == drum) return i;
  return -1;
}

// The pairs of track `t` that the windows can hold at a song position in [lo, hi] bars: a
// module that can be in [first releasing, last begun] (the searches' fallbacks included), and
// in it a note that can be in [first not ended, last begun]. On a drum track a note's
// window end uses the release left by the previous note, so any drum release may apply; a
// synth track's notes are listed only where they can sound.
void listTrack(const Song& s, int t, double lo, double hi, std::vector<Entry>& out) {
  const int first = s.trackSep[t];
  const int end = s.trackSep[t + 1];
  const double pre = s.trackPre[t];
  const double rel = s.trackRel[t];
  const double noteRel = s.drumTrack[t] ? std::max(rel, s.maxDrumRel) : rel;
  for (int m = first; m < end; ++m) {
    const bool begun = m == first || hi > s.modOn[m] - pre;
    const bool releasing = m == end - 1 || lo < s.modOff[m] + rel;
    if (!begun || !releasing) continue;
    const double bLo = lo - s.modOn[m];
    const double bHi = hi - s.modOn[m];
    const int p = s.modPtn[m];
    const int psep0 = s.ptnSep[p];
    const int psep1 = s.ptnSep[p + 1];
    for (int n = psep0; n < psep1; ++n) {
      bool inWindow;
      int voiced = -1;
      if (s.drumTrack[t]) {
        inWindow = (n == psep0 || bHi > s.noteOn[n] - pre) &&
                   (n == psep1 - 1 || bLo < s.noteOff[s.lastEnding[n]] + noteRel);
        const int drum = s.notePitch[n];
        const bool canSound = drum >= 0 && drum < kDrumCount && bHi > s.noteOn[n] - pre &&
                              bLo < s.noteOff[n] + s.drumRel[drum];
        if (canSound) voiced = voicedDrumIndex(drum);
      } else {
        inWindow = bHi > s.noteOn[n] - pre && bLo < s.noteOff[n] + rel;
      }
      if (inWindow) out.push_back({t, m, n, s.lastEnding[n], voiced});
    }
  }
}

// The lists of every band of a block.
using BandLists = std::array<std::vector<Entry>, kTrackCount>;

std::vector<BandLists> bandListsOf(const SoundBlockShape& shape, int32_t block) {
  const Song& s = decodedSong();
  const int32_t firstFrame = shape.firstFrameOf(block);
  const int32_t side = shape.side;
  const int32_t frames = shape.frames;
  const int32_t framesPerBand = kNoteListBandRows * shape.width;
  const int32_t bands = (frames + framesPerBand - 1) / framesPerBand;
  std::vector<BandLists> lists(static_cast<size_t>(bands));
  for (int32_t b = 0; b < bands; ++b) {
    // Frame n of the block plays at (firstFrame + n + (side + 1) / 2) / rate seconds.
    const double n0 = static_cast<double>(firstFrame) + b * framesPerBand;
    const double n1 = static_cast<double>(firstFrame) + std::min(frames, (b + 1) * framesPerBand) - 1;
    const double lo = (n0 + 0.5 * (side + 1)) / kSoundSampleRate * kBarsPerSecond - kSlackBars;
    const double hi = (n1 + 0.5 * (side + 1)) / kSoundSampleRate * kBarsPerSecond + kSlackBars;
    for (int t = 0; t < kTrackCount; ++t) listTrack(s, t, lo, hi, lists[b][t]);
  }
  return lists;
}

int drumEntries(const BandLists& band) {
  int count = 0;
  for (int t = 0; t < kTrackCount; ++t)
    if (decodedSong().drumTrack[t]) count += static_cast<int>(band[t].size());
  return count;
}

}  // namespace

NoteListTexture buildBlockNoteLists(const SoundBlockShape& shape, int32_t block) {
  const Song& s = decodedSong();
  const std::vector<BandLists> lists = bandListsOf(shape, block);
  const int header = kTrackCount + kVoicedDrumCount;
  size_t widest = 0;
  for (const BandLists& band : lists) {
    size_t total = 0;
    for (const auto& track : band) {
      total += kNoteListEntryTexels * track.size();
      for (const Entry& e : track) total += e.voicedDrum >= 0;
    }
    widest = std::max(widest, total);
  }

  NoteListTexture texture;
  texture.width = header + static_cast<int>(widest);
  texture.height = static_cast<int>(lists.size());
  texture.texels.assign(static_cast<size_t>(texture.width) * texture.height * 4, 0.f);
  for (int b = 0; b < texture.height; ++b) {
    float* row = texture.texels.data() + static_cast<size_t>(b) * texture.width * 4;
    auto put = [row](int column, double x, double y, double z, double w) {
      row[4 * column] = static_cast<float>(x);
      row[4 * column + 1] = static_cast<float>(y);
      row[4 * column + 2] = static_cast<float>(z);
      row[4 * column + 3] = static_cast<float>(w);
    };
    int column = header;
    int firstDrumColumn = -1;
    std::array<std::vector<int>, kVoicedDrumCount> voiceSlots;
    for (int t = 0; t < kTrackCount; ++t) {
      put(t, column, static_cast<double>(lists[b][t].size()), 0, 0);
      if (s.drumTrack[t] && firstDrumColumn < 0) firstDrumColumn = column;
      for (const Entry& e : lists[b][t]) {
        const int p = s.modPtn[e.module];
        int flags = 0;
        if (e.note == s.ptnSep[p]) flags |= kFirstNoteFlag;
        if (e.note == s.ptnSep[p + 1] - 1) flags |= kLastNoteFlag;
        if (e.module == s.trackSep[t]) flags |= kFirstModuleFlag;
        if (e.module == s.trackSep[t + 1] - 1) flags |= kLastModuleFlag;
        const int drum = s.notePitch[e.note];
        const double drumRel = s.drumTrack[t] && drum >= 0 && drum < kDrumCount ? s.drumRel[drum] : 0.;
        put(column, e.module, e.note, flags, 0);
        put(column + 1, s.modOn[e.module], s.modOff[e.module], s.noteOn[e.note], s.noteOff[e.note]);
        put(column + 2, s.notePitchValue[e.note], s.noteVel[e.note], s.notePan[e.note], s.noteAux[e.note]);
        put(column + 3, s.modTransp[e.module], drumRel, s.noteOff[e.lastEnding], 0);
        if (e.voicedDrum >= 0) {
          voiceSlots[static_cast<size_t>(e.voicedDrum)].push_back((column - firstDrumColumn) / kNoteListEntryTexels);
        }
        column += kNoteListEntryTexels;
      }
    }
    for (int i = 0; i < kVoicedDrumCount; ++i) {
      put(kTrackCount + i, column, static_cast<double>(voiceSlots[static_cast<size_t>(i)].size()), 0, 0);
      for (int slot : voiceSlots[static_cast<size_t>(i)]) put(column++, slot, 0, 0, 0);
    }
  }
  return texture;
}

int maxDrumEntriesPerBand(const SoundBlockShape& shape) {
  int most = 0;
  for (int32_t block = 0; block < shape.count; ++block) {
    for (const BandLists& band : bandListsOf(shape, block)) most = std::max(most, drumEntries(band));
  }
  return most;
}
