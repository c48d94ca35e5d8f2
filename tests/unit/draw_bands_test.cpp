#include "render/draw_bands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every row of `area` in exactly one band, bands in order from the bottom, none taller than
// `rows`, each as wide as the area.
void expectBandsTile(const PixelRect& area, int rows) {
  const int count = bandCount(area, rows);
  std::vector<int> covered(area.y1 - area.y0, 0);
  int previousTop = area.y0;
  for (int i = 0; i < count; ++i) {
    const PixelRect b = band(area, rows, i);
    EXPECT_FALSE(isEmpty(b)) << "band " << i;
    EXPECT_EQ(b.x0, area.x0);
    EXPECT_EQ(b.x1, area.x1);
    EXPECT_EQ(b.y0, previousTop) << "band " << i;
    EXPECT_LE(b.y1 - b.y0, rows);
    for (int y = b.y0; y < b.y1; ++y) ++covered[y - area.y0];
    previousTop = b.y1;
  }
  EXPECT_EQ(previousTop, area.y1);
  for (size_t y = 0; y < covered.size(); ++y) EXPECT_EQ(covered[y], 1) << "row " << y + area.y0;
}

TEST(DrawBands, BandsCoverTheAreaOnceInOrder) {
  const PixelRect areas[] = {{0, 0, 1920, 1080}, {0, 0, 1280, 720}, {5, 7, 37, 300}, {0, 0, 64, 36}, {0, 3, 9, 4}};
  for (const PixelRect& area : areas)
    for (int rows : {1, 7, 8, 64, 128, 192, 1000, 5000}) expectBandsTile(area, rows);
}

TEST(DrawBands, AnEmptyAreaHasNoBand) {
  EXPECT_EQ(bandCount({0, 0, 0, 100}, 64), 0);
  EXPECT_EQ(bandCount({0, 50, 100, 50}, 64), 0);
  EXPECT_EQ(bandCount({0, 0, 100, 100}, 0), 0);
}

TEST(DrawBands, AutomaticBandsHoldAtMostTheirPixelsOnWholeTileRows) {
  setPassBandRows(0);
  for (int width : {320, 640, 1280, 1920, 2560, 3840}) {
    const int rows = passBandRows(width);
    EXPECT_EQ(rows % kBandRowStep, 0) << width;
    EXPECT_LE(rows * width, kBandPixels) << width;
    // Not needlessly thin: another step of rows would pass the budget.
    EXPECT_GT((rows + kBandRowStep) * width, kBandPixels) << width;
  }
  // 1080p in nine bands of 128 rows, the last shorter.
  EXPECT_EQ(bandCount({0, 0, 1920, 1080}, passBandRows(1920)), 9);
  // Wider than the budget allows for one step: a single step of rows still.
  EXPECT_EQ(passBandRows(8192), kBandRowStep);
}

TEST(DrawBands, ChosenRowsStandUntilReset) {
  setPassBandRows(24);
  EXPECT_EQ(passBandRows(1920), 24);
  EXPECT_EQ(passBandRows(64), 24);
  setPassBandRows(0);
  EXPECT_EQ(passBandRows(1920), 128);
}

}  // namespace
