// The shape of one sound block, worked out once from its side: a block of S x S stereo
// frames, the target it is drawn into, and the blocks that hold the production's duration.
// The note lists, the renderer, the loader and the tools all take their figures from here.
//
// A block of S x S frames is always S * S pixels with frame n of the block at pixel n in row
// order (x + width * y), so the words read back lie in frame order whatever the target's
// shape. A small block is drawn into a wider and lower target: the software rasterizer hands
// out 64 x 64 tiles to its threads, and a 128 x 128 square is only four of them, a 1024 x 16
// strip sixteen.
#pragma once

#include <cstdint>

struct RunSettings;

inline constexpr double kSoundDuration = 100.0;  // seconds the production plays

struct SoundBlockShape {
  int32_t side = 0;         // S: the block is S x S frames
  int32_t frames = 0;       // S * S stereo frames per block
  int32_t width = 0;        // the target's width in pixels: S from 256 up, a strip for less
  int32_t rows = 0;         // its height: frames / width
  int32_t count = 0;        // blocks needed to hold the duration (one more than fit into it)
  int32_t totalFrames = 0;  // the frames they hold: count * frames

  // The block's first frame in the SampleBuffer.
  int32_t firstFrameOf(int32_t block) const { return block * frames; }
};

// The shape of blocks of side `side` (a side of 0 or less gives an empty shape).
SoundBlockShape soundBlockShapeFor(int32_t side);

// The shape of the run's blocks: its side is the settings' soundTextureSize, truncated.
SoundBlockShape soundBlockShapeOf(const RunSettings& settings);
