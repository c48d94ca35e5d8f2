/*
 * Sizes and creates the mosaic's two bounds targets: tile counts come from the window's aspect
 * ratio, and each new target is cleared to the whole range, so texels not yet drawn hold the
 * widest bounds.
 */
#include "render/mosaic_bounds_table.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTilesPerScreenHeight = 64.0;
constexpr double kMarginScreenHeights = 0.125;
constexpr int kMostTexelsPerSide = 1024;

int tilesOver(double screenHeights) {
  // The margin is added on both sides: at 1280 x 720 the width gives ceil((1.778 + 0.25) * 64) =
  // 130 tiles, the height 80.
  const int tiles = static_cast<int>(std::ceil((screenHeights + 2.0 * kMarginScreenHeights) * kTilesPerScreenHeight));
  return std::clamp(tiles, 1, kMostTexelsPerSide);
}

// Zero codes: the bottom at the range's foot, the top at its head.
void clearToWholeRange() {
  // The clear colour is context state that the loading screen's glClear also uses, so it is put
  // back afterwards.
  GLfloat kept[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, kept);
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(kept[0], kept[1], kept[2], kept[3]);
}

}  // namespace

TableSize mosaicBoundsTableSize(int width, int height) {
  const double aspect = static_cast<double>(std::max(width, 1)) / std::max(height, 1);
  return {tilesOver(aspect), tilesOver(1.0)};
}

OffscreenTarget createMosaicBoundsTarget(int width, int height) {
  const TableSize size = mosaicBoundsTableSize(width, height);
  const OffscreenTarget target = createOffscreenTarget(size.columns, size.rows, GL_NEAREST, GL_CLAMP_TO_EDGE);
  // Clears the new target only because createOffscreenTarget leaves its framebuffer bound.
  clearToWholeRange();
  return target;
}

OffscreenTarget createMosaicBoundsPartsTarget(int width, int height) {
  const TableSize size = mosaicBoundsTableSize(width, height);
  const OffscreenTarget target = createOffscreenTarget(size.columns * kMosaicBoundsParts,
                                                       size.rows * kMosaicBoundsParts, GL_NEAREST, GL_CLAMP_TO_EDGE);
  clearToWholeRange();
  return target;
}
