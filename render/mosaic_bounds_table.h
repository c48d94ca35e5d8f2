// The mosaic's table of height bounds: a small RGBA8 target with one texel per square tile
// of the plane the post pass's mosaic rays cross, holding the lowest and highest point any
// cell sphere there can reach. The post program draws it before the post pass while the
// mosaic may show, in two steps: with iMosaicBoundsPass set to 1 into a target of the
// table's parts (kMosaicBoundsParts x kMosaicBoundsParts texels per tile, each going through
// its share of the tile's cells, so that the draw keeps every rasterizer thread busy), then
// with 2 into the table, each texel reduced from its tile's parts. The post pass reads it (through
// the sampler iMosaicBounds on kMosaicBoundsTextureUnit) to take full steps at once through
// tiles its ray crosses above or below every sphere. The tile size and the margin around
// the screen are the ones of shaders/passes/post.glsl.
#pragma once

#include "render/frame_pipeline.h"

// The texture unit the table is bound to while the post pass draws (and the parts' target
// while the table is drawn from them).
inline constexpr int kMosaicBoundsTextureUnit = 2;

// Texels of the parts' target per tile, along each axis (boundsParts in the post program).
inline constexpr int kMosaicBoundsParts = 4;

struct TableSize {
  int columns;
  int rows;
};

// The table's size for a frame of width x height pixels: the screen (aspect width / height
// by 1 screen height) and a margin of 0.125 screen heights around it, in tiles of 1/64
// screen height; at most 1024 texels a side (tiles beyond the table are not skipped).
TableSize mosaicBoundsTableSize(int width, int height);

// A new table target of that size: nearest filtering, clamped, colour attachment 0 as the
// draw buffer, every texel zero (the whole range of heights: no tile is skipped). Leaves its
// framebuffer bound.
OffscreenTarget createMosaicBoundsTarget(int width, int height);

// A new target for the table's parts, kMosaicBoundsParts times the table's size a side, of
// the table's format and filtering. Leaves its framebuffer bound.
OffscreenTarget createMosaicBoundsPartsTarget(int width, int height);
