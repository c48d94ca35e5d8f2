// Passes drawn in bands of rows give the pixels of the same passes drawn whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/draw_bands.h"
#include "render/frame_pipeline.h"
#include "tools/capture/headless_pipeline.h"

namespace {

std::vector<uint8_t> frameAt(double t, int w, int h) {
  setFrameTime(t);
  drawFrame();
  return readWindowPixels(w, h);
}

int bandsDrawn = 0;
void countBand(int) { ++bandsDrawn; }

TEST(DrawBands, BandedPassesGiveTheWholePassesPixels) {
  constexpr int kW = 192, kH = 108;
  std::string error;
  ASSERT_TRUE(prepareHeadlessPipeline(kW, kH, 4, &error)) << error;
  // Leaf, the emblem's gate open (5 s), the Vortex with the band (45 s), the mosaic over
  // the Vortex and the Fractal (66 and 71 s), the Fractal alone (85 s).
  const double times[] = {5.0, 12.0, 45.0, 66.0, 71.0, 85.0};
  setBandDrawn(countBand);
  // Bands of 8 rows, and of 5 (an edge inside the 4 x 4 blocks the rasterizer shades).
  for (int rows : {8, 5}) {
    std::vector<std::vector<uint8_t>> whole;
    setPassBandRows(kH);
    for (double t : times) whole.push_back(frameAt(t, kW, kH));
    setPassBandRows(rows);
    for (size_t i = 0; i < std::size(times); ++i) {
      bandsDrawn = 0;
      const std::vector<uint8_t> banded = frameAt(times[i], kW, kH);
      // The scene pass and the post pass's full program over the window, or its pieces.
      EXPECT_GE(bandsDrawn, 2 * ((kH + rows - 1) / rows)) << times[i] << " s";
      size_t differing = 0;
      for (size_t k = 0; k < banded.size(); ++k) differing += banded[k] != whole[i][k];
      EXPECT_EQ(differing, 0u) << "bands of " << rows << " rows at " << times[i] << " s";
    }
  }
  setBandDrawn(nullptr);
  setPassBandRows(0);
}

}  // namespace
