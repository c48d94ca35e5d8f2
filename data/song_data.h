// The song as the synthesizer reads it: a list of binary16 words holding the track
// parameters, the modules (one pattern played from a start bar, transposed), the patterns
// (runs of notes), the notes and the drum releases, one field after the other.
#pragma once

#include <array>
#include <cstdint>

namespace song {

inline constexpr int kTrackCount = 10;    // NTRK
inline constexpr int kModuleCount = 201;  // NMOD
inline constexpr int kPatternCount = 16;  // NPTN
inline constexpr int kNoteCount = 280;    // NNOT
inline constexpr int kDrumCount = 48;     // NDRM

// Voice (synth id) of a drum track.
inline constexpr int kDrumTrackSynth = 121;

// Word index of entry i of each field.
constexpr int trkSepWord(int i) { return i; }
constexpr int trkSynWord(int i) { return i + 1 + kTrackCount; }
constexpr int trkNormWord(int i) { return i + 1 + 2 * kTrackCount; }
constexpr int trkRelWord(int i) { return i + 1 + 3 * kTrackCount; }
constexpr int trkPreWord(int i) { return i + 1 + 4 * kTrackCount; }
constexpr int trkSlideWord(int i) { return i + 1 + 5 * kTrackCount; }
constexpr int modOnWord(int i) { return i + 1 + 6 * kTrackCount; }
constexpr int modOffWord(int i) { return modOnWord(i) + kModuleCount; }
constexpr int modPtnWord(int i) { return modOnWord(i) + 2 * kModuleCount; }
constexpr int modTranspWord(int i) { return modOnWord(i) + 3 * kModuleCount; }
constexpr int ptnSepWord(int i) { return i + 1 + 6 * kTrackCount + 4 * kModuleCount; }
constexpr int noteOnWord(int i) { return i + 2 + 6 * kTrackCount + 4 * kModuleCount + kPatternCount; }
constexpr int noteOffWord(int i) { return noteOnWord(i) + kNoteCount; }
constexpr int notePitchWord(int i) { return noteOnWord(i) + 2 * kNoteCount; }
constexpr int notePanWord(int i) { return noteOnWord(i) + 3 * kNoteCount; }
constexpr int noteVelWord(int i) { return noteOnWord(i) + 4 * kNoteCount; }
constexpr int noteSlideWord(int i) { return noteOnWord(i) + 5 * kNoteCount; }
constexpr int noteAuxWord(int i) { return noteOnWord(i) + 6 * kNoteCount; }
constexpr int drumRelWord(int i) { return noteOnWord(i) + 7 * kNoteCount; }

// Words of the packed song.
inline constexpr int kWordCount = drumRelWord(kDrumCount);

// Width of the SongData texture in texels, and its height (square).
inline constexpr int kTextureWidth = 39;
inline constexpr int kTextureHeight = 39;

}  // namespace song

// The packed song, word 0 first.
extern const std::array<uint16_t, song::kWordCount> songDataWords;
