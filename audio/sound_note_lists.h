// The note lists of one sound block: for every band of two target rows and every track, the
// (module, note) pairs that the synthesizer's note windows can hold at some frame of the band,
// in the order the windows are walked (module, then note). The host knows the song, so the
// fragments need not search modules and patterns: each tests the few listed pairs with the
// window conditions themselves, which selects exactly the notes the searches select.
//
// The lists go to the GPU as an RGBA32F texture with one row per band: texel t < NTRK of a row
// holds (first column, count) of track t's list, and texel first + k its k-th entry
// (module, note, the note up to it in its pattern that ends last, 0). The drum tracks' lists
// lie one after the other, and a drum entry's place in that run is its slot. Texel NTRK + i
// holds (first column, count) of the list of voiced drum kVoicedDrums[i]: the slots of its
// notes that can sound in the band, each entry (slot, 0, 0, 0).
#pragma once

#include <cstdint>
#include <vector>

struct NoteListTexture {
  int width = 0;
  int height = 0;
  std::vector<float> texels;  // width * height RGBA
};

// Rows of the target of one band.
inline constexpr int kNoteListBandRows = 2;

// The drum numbers that have a voice (the synthesizer's drum dispatch); any other drum
// number sounds nothing.
inline constexpr int kVoicedDrums[] = {2, 5, 6, 7, 37, 38, 40, 42, 44};
inline constexpr int kVoicedDrumCount = static_cast<int>(sizeof kVoicedDrums / sizeof kVoicedDrums[0]);

// Drum slots a band can hold: the synthesizer's arrays are this long.
inline constexpr int kDrumSlotCapacity = 48;

// The most drum entries any band of any block holds at any block side (checked by a test
// against kDrumSlotCapacity).
int maxDrumEntriesPerBand(int side, int targetWidth);

// The lists of the block of `side` x `side` frames from `firstFrame`, drawn into a target
// `targetWidth` pixels wide.
NoteListTexture buildBlockNoteLists(int32_t firstFrame, int side, int targetWidth);
