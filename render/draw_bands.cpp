/*
 * Splits an area's rows into bands and holds two process-wide settings, the row override and the
 * after-draw hook.
 */
#include "render/draw_bands.h"

#include <algorithm>

namespace {

int chosenRows = 0;
BandDrawn drawnHook = nullptr;

}  // namespace

int passBandRows(int width) {
  if (chosenRows > 0) return chosenRows;
  // Rounds down to whole steps: width 2560 gives 96 rows, cut to 64.
  const int rows = kBandPixels / std::max(width, 1) / kBandRowStep * kBandRowStep;
  return std::max(rows, kBandRowStep);
}

void setPassBandRows(int rows) { chosenRows = std::max(rows, 0); }

int bandCount(const PixelRect& area, int rows) {
  if (isEmpty(area) || rows < 1) return 0;
  const int height = area.y1 - area.y0;
  // Rounds up: 1080 rows in bands of 128 make 9.
  return (height + rows - 1) / rows;
}

PixelRect band(const PixelRect& area, int rows, int index) {
  const int y0 = area.y0 + index * rows;
  return {area.x0, y0, area.x1, std::min(y0 + rows, area.y1)};
}

void setBandDrawn(BandDrawn drawn) { drawnHook = drawn; }

void bandDrawn(int index) {
  if (drawnHook != nullptr) drawnHook(index);
}
