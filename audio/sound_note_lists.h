// The note lists of one sound block: for every band of two target rows and every track, the
// (module, note) pairs that the synthesizer's note windows can hold at some frame of the band,
// in the order the windows are walked (module, then note). The host knows the song, so the
// fragments need not search modules and patterns: each tests the few listed pairs with the
// window conditions themselves, which selects exactly the notes the searches select.
//
// The lists go to the GPU as an RGBA32F texture with one row per band. Texel t < NTRK of a
// row holds (first column, count) of track t's list; its k-th entry is the four texels from
// first + 4k:
//   (module, note, flags, 0)  flags: the note is its pattern's first (1) or last (2), the
//                             module its track's first (4) or last (8);
//   (mod_on, mod_off, note_on, note_off);
//   (note_pitch, note_vel, note_pan, note_aux);
//   (mod_transp, drum_rel of the pitch on a drum track, note_off of the note up to it in its
//    pattern that ends last, 0);
// the song's words decoded, exactly the numbers the synthesizer's readers give. The drum
// tracks' lists lie one after the other, and a drum entry's place in that run is its slot.
// Texel NTRK + i holds (first column, count) of the list of voiced drum kVoicedDrums[i]: the
// slots of its notes that can sound in the band, one texel (slot, 0, 0, 0) each.
#pragma once

#include <cstdint>
#include <vector>

struct SoundBlockShape;

struct NoteListTexture {
  int width = 0;
  int height = 0;
  std::vector<float> texels;  // width * height RGBA
};

// Rows of the target of one band.
inline constexpr int kNoteListBandRows = 2;

// Texels of one entry of a track's list.
inline constexpr int kNoteListEntryTexels = 4;

// Entry flags.
inline constexpr int kFirstNoteFlag = 1;
inline constexpr int kLastNoteFlag = 2;
inline constexpr int kFirstModuleFlag = 4;
inline constexpr int kLastModuleFlag = 8;

// The drum numbers that have a voice (the synthesizer's drum dispatch); any other drum
// number sounds nothing.
inline constexpr int kVoicedDrums[] = {2, 5, 6, 7, 37, 38, 40, 42, 44};
inline constexpr int kVoicedDrumCount = static_cast<int>(sizeof kVoicedDrums / sizeof kVoicedDrums[0]);

// Drum slots a band can hold: the synthesizer's arrays are this long.
inline constexpr int kDrumSlotCapacity = 48;

// The most drum entries any band of any block of this shape holds (checked by a test against
// kDrumSlotCapacity at every block side).
int maxDrumEntriesPerBand(const SoundBlockShape& shape);

// The lists of block `block` of this shape, drawn into the shape's target.
NoteListTexture buildBlockNoteLists(const SoundBlockShape& shape, int32_t block);
