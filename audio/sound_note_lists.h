// The note lists of one sound block: for every band of two target rows and every track, the
// (module, note) pairs that the synthesizer's note windows can hold at some frame of the band,
// in the order the windows are walked (module, then note). The host knows the song, so the
// fragments need not search modules and patterns: each tests the few listed pairs with the
// window conditions themselves, which selects exactly the notes the searches select.
//
// The lists go to the GPU as an RGBA32F texture with one row per band: texel t < NTRK of a row
// holds (first column, count) of track t's list, and texel first + k its k-th entry
// (module, note, the note up to it in its pattern that ends last, 0).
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

// The lists of the block of `side` x `side` frames from `firstFrame`, drawn into a target
// `targetWidth` pixels wide.
NoteListTexture buildBlockNoteLists(int32_t firstFrame, int side, int targetWidth);
