#include "render/screen_regions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "data/text_data.h"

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

// The pixels whose centres lie within the uv rectangle [ux0, ux1] x [uy0, uy1] (uv as the HUD
// measures it: the window's centre at 0, its height 1), grown by `reach` pixels and the
// spare ones.
PixelRect uvRectPixels(int w, int h, double ux0, double uy0, double ux1, double uy1, double reach) {
  const double cx = 0.5 * w, cy = 0.5 * h;
  return {floorToInt(cx + ux0 * h - reach) - kSparePixels, floorToInt(cy + uy0 * h - reach) - kSparePixels,
          ceilToInt(cx + ux1 * h + reach) + kSparePixels, ceilToInt(cy + uy1 * h + reach) + kSparePixels};
}

// The box of a HUD string: characters in cells of side 2 size, the anchor at the centre of
// the first cell, the string's box (as the shader bounds it) from 3 size left of the anchor
// to size (2 len - 3) right of it and size above and below; outside it a glyph's distance
// is at least half a size.
struct UvBox {
  double x0, y0, x1, y1;
};
UvBox stringBox(double anchorX, double anchorY, double size, std::size_t length) {
  const double len = static_cast<double>(length);
  return {anchorX - 3. * size, anchorY - size, anchorX + size * (2. * len - 3.), anchorY + size};
}
UvBox joined(const UvBox& a, const UvBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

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

// A text box of the band grown by the reach of its text beyond its strings' boxes: the
// outlines reach 0.004 beyond a glyph (the group name's) and the soft edge 1.5 pixels; kept
// inside the band.
PixelRect bandTextPixels(int w, int h, const UvBox& box) {
  return clipped(uvRectPixels(w, h, box.x0 - 0.004, box.y0 - 0.004, box.x1 + 0.004, box.y1 + 0.004, 1.5),
                 hudBandRect(w, h));
}

}  // namespace

PixelRect hudBandLeftTextRect(int w, int h) {
  const double a = static_cast<double>(w) / h;
  const auto strings = textStrings();
  // The credits, strings 4 to 8 at size 0.004 anchored at x = -0.2475 a, y = 0.4644 down to
  // 0.4356; the group name, string 2 at size 0.02 anchored at (-0.3825 a, 0.45).
  UvBox box = stringBox(-0.3825 * a, 0.45, 0.02, strings[2].size());
  for (int i = 4; i <= 8; ++i) {
    box = joined(box, stringBox(-0.2475 * a, 0.4644 - 0.0072 * (i - 4), 0.004, strings[i].size()));
  }
  return bandTextPixels(w, h, box);
}

PixelRect hudBandRightTextRect(int w, int h) {
  // The clock's five glyphs and the milliseconds' five places at size 0.01 anchored at
  // x = 0.43875 a, y = 0.4725 and 0.45. Place k's glyph (size 0.007, its square 0.014 either
  // side of its centre) is centred (2 k - 0.7) 0.01 right of the anchor.
  const double clockX = 0.43875 * static_cast<double>(w) / h;
  return bandTextPixels(w, h, {clockX - 0.007 - 0.014, 0.45 - 0.014, clockX + 0.073 + 0.014, 0.4725 + 0.014});
}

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

int rectsAroundTwo(const PixelRect& area, const PixelRect& a, const PixelRect& b, PixelRect parts[16]) {
  PixelRect aroundA[4];
  const int n = rectsAround(area, a, aroundA);
  int count = 0;
  for (int i = 0; i < n; ++i) count += rectsAround(aroundA[i], b, parts + count);
  return count;
}
