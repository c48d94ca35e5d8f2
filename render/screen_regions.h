// Where the HUD's and the post pass's layers can change a pixel: window rectangles (in
// pixels, origin at the bottom left, half-open) and the times at which the time-bound
// layers show. Outside them those layers leave every pixel as it is, so the frame pipeline
// draws the rest of the window with builds of the passes that leave the layers out.
#pragma once

struct PixelRect {
  int x0, y0, x1, y1;  // columns x0 .. x1 - 1, rows y0 .. y1 - 1
};

// True when the rectangle holds no pixel.
bool isEmpty(const PixelRect& r);

// The rectangle clipped to `bounds`.
PixelRect clipped(const PixelRect& r, const PixelRect& bounds);

// The whole w x h window.
PixelRect windowRect(int w, int h);

// The HUD band: every row whose pixel centres lie above uv.y = 0.38, and two more.
PixelRect hudBandRect(int w, int h);

// The band's text, as two rectangles inside the band: the credits and the group name on
// the left panel, the clock and its milliseconds on the right one. Each holds the strings'
// boxes grown by their outlines and antialiasing edge, with a few pixels to spare: outside
// it that text leaves every pixel as the band's panels left it.
PixelRect hudBandLeftTextRect(int w, int h);
PixelRect hudBandRightTextRect(int w, int h);

// The title card at full size: the rectangles of its two strings grown by the card's
// margin, frame line and antialiasing edge, with a few pixels to spare; clipped to the
// window and kept below the band.
PixelRect titleCardRect(int w, int h);

// True when the title card's rectangle, before it is kept below the band, reaches into the
// band's rows: in frames a few dozen pixels tall the card and the band's spare rows meet, and
// no lighter build draws both.
bool titleCardReachesBand(int w, int h);

// True when the title card may show at global time t (its scale is non-zero only between
// 10 and 15 s); a little wider, so that rounding of t cannot matter.
bool titleCardMayShow(double t);

// The emblem's screen footprint: every pixel whose ray can meet the cube's box, with a
// few pixels to spare; clipped to the window.
PixelRect emblemRect(int w, int h);

// True when the mosaic may show at global time t (61.233 to 72.385 s); a little wider.
bool mosaicMayShow(double t);

// The parts of `area` outside `hole` as up to four rectangles (below, above, left, right
// of it); returns how many were written to `parts`.
int rectsAround(const PixelRect& area, const PixelRect& hole, PixelRect parts[4]);

// The parts of `area` outside both holes `a` and `b` (which may overlap) as up to sixteen
// rectangles; returns how many were written to `parts`.
int rectsAroundTwo(const PixelRect& area, const PixelRect& a, const PixelRect& b, PixelRect parts[16]);
