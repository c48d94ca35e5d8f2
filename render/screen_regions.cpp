#include "render/screen_regions.h"

#include <algorithm>
#include <cmath>

namespace {

// A margin in pixels around every computed rectangle, for the pixel centres and rounding.
constexpr int kSparePixels = 3;

int floorToInt(double v) { return static_cast<int>(std::floor(v)); }
int ceilToInt(double v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

bool isEmpty(const PixelRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

PixelRect clipped(const PixelRect& r, const PixelRect& bounds) {
  return {std::max(r.x0, bounds.x0), std::max(r.y0, bounds.y0), std::min(r.x1, bounds.x1),
          std::min(r.y1, bounds.y1)};
}

PixelRect windowRect(int w, int h) { return {0, 0, w, h}; }

PixelRect hudBandRect(int w, int h) {
  // uv.y = (row + 0.5) / h - 0.5 > 0.38.
  const int firstRow = floorToInt(0.88 * h - 0.5) - 2;
  return clipped({0, firstRow, w, h}, windowRect(w, h));
}

namespace {

// The title card's rectangle clipped to the window only.
PixelRect titleCardInWindow(int w, int h) {
  // Line 1 is string 9 (12 characters), line 2 string 2 (7), both at size 0.03 and anchored
  // at x = -0.55, so together they cover uv x from -0.64 to 0.08 and y from -0.055 to 0.055.
  // The card, its frame line and their soft edges reach 0.096 + 1.5 px beyond that.
  constexpr double kGrow = 0.1;
  const double cx = 0.5 * w, cy = 0.5 * h;
  const PixelRect card = {floorToInt(cx + (-0.64 - kGrow) * h) - kSparePixels,
                          floorToInt(cy + (-0.055 - kGrow) * h) - kSparePixels,
                          ceilToInt(cx + (0.08 + kGrow) * h) + kSparePixels,
                          ceilToInt(cy + (0.055 + kGrow) * h) + kSparePixels};
  return clipped(card, windowRect(w, h));
}

}  // namespace

PixelRect titleCardRect(int w, int h) {
  const PixelRect belowBand = {0, 0, w, hudBandRect(w, h).y0};
  return clipped(titleCardInWindow(w, h), belowBand);
}

bool titleCardReachesBand(int w, int h) {
  const PixelRect card = titleCardInWindow(w, h);
  return !isEmpty(card) && card.y1 > hudBandRect(w, h).y0;
}

bool titleCardMayShow(double t) { return t > 9.9 && t < 15.1; }

PixelRect emblemRect(int w, int h) {
  // The cube (half-size 0.2, bounding sphere 0.2 sqrt 3) is seen from distance 1 and
  // magnified ten times about uv = (-0.45 a, 0.45): a ray meets its box only within
  // 0.2 sqrt 3 / sqrt(1 - 0.12) / 10 = 0.0369 screen heights of that point.
  constexpr double kReach = 0.04;
  const double cx = 0.05 * w, cy = 0.95 * h;
  const PixelRect box = {floorToInt(cx - kReach * h) - kSparePixels, floorToInt(cy - kReach * h) - kSparePixels,
                         ceilToInt(cx + kReach * h) + kSparePixels, ceilToInt(cy + kReach * h) + kSparePixels};
  return clipped(box, windowRect(w, h));
}

bool mosaicMayShow(double t) { return t > 61.2 && t < 72.4; }

int rectsAround(const PixelRect& area, const PixelRect& hole, PixelRect parts[4]) {
  const PixelRect h = clipped(hole, area);
  int count = 0;
  auto add = [&](const PixelRect& r) {
    if (!isEmpty(r)) parts[count++] = r;
  };
  if (isEmpty(h)) {
    add(area);
    return count;
  }
  add({area.x0, area.y0, area.x1, h.y0});
  add({area.x0, h.y1, area.x1, area.y1});
  add({area.x0, h.y0, h.x0, h.y1});
  add({h.x1, h.y0, area.x1, h.y1});
  return count;
}
