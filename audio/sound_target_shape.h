// The shape of the target a sound block is drawn into. A block of S x S frames is always
// S * S pixels with frame n of the block at pixel n in row order (x + width * y), so the
// words read back lie in frame order whatever the shape. A small block is drawn into a wider
// and lower target: the software rasterizer hands out 64 x 64 tiles to its threads, and a
// 128 x 128 square is only four of them, a 1024 x 16 strip sixteen.
#pragma once

struct SoundTargetShape {
  int width;
  int height;
};

// S x S from 256 up; a strip 1024 wide for smaller blocks.
SoundTargetShape soundTargetShapeFor(int side);
