// The costly full-window draws split into bands of rows, each drawn through a viewport of
// its own and flushed before the next starts (the full-screen quad flushes after every
// draw), so that no single draw runs long enough for a driver's watchdog to reset the GPU
// (Windows resets a driver whose draw runs past about 2 s). A fragment's colour does not
// depend on the viewport it is drawn through (gl_FragCoord is in window coordinates), so
// the banded pass gives the unbanded pixels.
#pragma once

#include "render/screen_regions.h"

// Pixels per band: 128 rows of a 1920-pixel row. The costliest pass, drawn over 1920 x 1080
// with 36 resolve samples on 8 software threads, spends well under 0.25 s on so many.
inline constexpr int kBandPixels = 1920 * 128;

// Band edges fall on multiples of this many rows: the rasterizer bins 64 x 64 tiles and
// shades whole 4 x 4 blocks, so an edge inside a tile row has that row binned twice.
inline constexpr int kBandRowStep = 64;

// Rows per band for a window `width` pixels wide: kBandPixels' worth, a multiple of
// kBandRowStep, at least one step; or the rows set by setPassBandRows.
int passBandRows(int width);

// Sets the rows per band for every later pass; 0 goes back to passBandRows' own choice.
// For tests and benchmarks, which draw the same pass banded and whole.
void setPassBandRows(int rows);

// How many bands of `rows` rows cover `area`, and band `index` of them (from the bottom,
// the last one possibly shorter). An empty area has no band.
int bandCount(const PixelRect& area, int rows);
PixelRect band(const PixelRect& area, int rows, int index);

// Called after each band's draw, with the band's index; nothing unless set. Benchmarks set
// it to wait for every band and time it.
using BandDrawn = void (*)(int index);
void setBandDrawn(BandDrawn drawn);
void bandDrawn(int index);
