// The mosaic's table of height bounds, as the post pass draws it: its size follows the
// frame's aspect, its texels decode to a band that holds the spheres' whole reach and is
// narrower than the whole range where the cells are large, and tiles too fine for the
// table (the cells' last moments) hold the whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/frame_pipeline.h"
#include "render/mosaic_bounds_table.h"
#include "tests/gl/harness/gl_test_harness.h"
#include "tools/capture/headless_pipeline.h"

namespace {

constexpr double kRange = 0.1;  // the heights a texel's codes span, -kRange to kRange

struct Band {
  double bottom, top;
};

// The table's texels after the post pass of global time t, decoded.
std::vector<Band> tableAfterPostPass(double t, TableSize size) {
  drawScenePass(t);
  drawPostPass(t);
  glFinish();
  const std::vector<uint8_t> bytes = readFramebufferBytes(mosaicBoundsTarget().framebuffer, size.columns, size.rows);
  std::vector<Band> bands;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const double step = 2.0 * kRange / 65535.0;
    bands.push_back({-kRange + (bytes[i] * 256 + bytes[i + 1]) * step, kRange - (bytes[i + 2] * 256 + bytes[i + 3]) * step});
  }
  return bands;
}

// The two 16-bit codes (bottom, top depth) of texel i.
struct Codes {
  int bottom, topDepth;
};
Codes codesAt(const std::vector<uint8_t>& bytes, size_t i) {
  return {bytes[4 * i] * 256 + bytes[4 * i + 1], bytes[4 * i + 2] * 256 + bytes[4 * i + 3]};
}

TEST(MosaicBoundsTable, SizeFollowsTheAspectWithinTheTextureLimit) {
  struct Case {
    int width, height, columns, rows;
  };
  // (aspect + 0.25) x 64 columns and 1.25 x 64 rows, rounded up; at most 1024 a side.
  const Case cases[] = {{1280, 720, 130, 80}, {640, 480, 102, 80}, {720, 1280, 52, 80}, {8192, 1, 1024, 80}};
  for (const Case& c : cases) {
    const TableSize size = mosaicBoundsTableSize(c.width, c.height);
    EXPECT_EQ(size.columns, c.columns) << c.width << " x " << c.height;
    EXPECT_EQ(size.rows, c.rows) << c.width << " x " << c.height;
  }
}

TEST(MosaicBoundsTable, BandsHoldTheSpheresAndNarrowWhereTheCellsAreLarge) {
  std::string error;
  ASSERT_TRUE(prepareHeadlessPipeline(160, 90, 4, &error)) << error;
  const TableSize size = mosaicBoundsTableSize(160, 90);
  struct Case {
    double t;
    double reach;         // the most any sphere reaches from the plane then
    double narrowShare;   // at least this share of the texels narrower than the whole range
    double leastReach;    // every band reaches at least this far above and below the plane (0: not known)
  };
  // At 66.2 s the lift is about 0.7 and the cells full size (0.05 x 0.7 + 4.48 x 0.005);
  // at 71.8 s the lift is near 0 and the cells 0.63 of their size (0.0031), every sphere
  // centred within 0.0004 of the plane, and each tile holds cells whose spheres are wider
  // than a fifth of a cell. At 72.37 s the cells are so small that no tile's squares can be
  // gone through: the whole range everywhere.
  const Case cases[] = {{66.2, 0.058, 0.9, 0.0}, {71.8, 0.015, 0.9, 0.0003}, {72.37, kRange, 0.0, kRange}};
  for (const Case& c : cases) {
    const std::vector<Band> bands = tableAfterPostPass(c.t, size);
    int narrow = 0;
    for (const Band& band : bands) {
      EXPECT_LE(band.bottom, band.top) << c.t << " s";
      EXPECT_GE(band.bottom, -c.reach - 1e-4) << c.t << " s";
      EXPECT_LE(band.top, c.reach + 1e-4) << c.t << " s";
      if (c.leastReach > 0.0) {
        EXPECT_GE(band.top, c.leastReach - 1e-4) << c.t << " s";
        EXPECT_LE(band.bottom, -c.leastReach + 1e-4) << c.t << " s";
      }
      if (band.top - band.bottom < 2.0 * kRange - 1e-3) ++narrow;
    }
    if (c.narrowShare > 0.0) {
      EXPECT_GE(narrow, c.narrowShare * bands.size()) << c.t << " s";
    } else {
      EXPECT_EQ(narrow, 0) << c.t << " s";
    }
  }
}

TEST(MosaicBoundsTable, EachTexelIsTheLowestCodesOfItsTilesParts) {
  std::string error;
  ASSERT_TRUE(prepareHeadlessPipeline(160, 90, 4, &error)) << error;
  const TableSize size = mosaicBoundsTableSize(160, 90);
  const int parts = kMosaicBoundsParts;
  // Large cells (66.2 s), the cells' first moments that the table holds (61.5 s), and
  // cells too small for the table (72.37 s: every part and texel the whole range).
  for (const double t : {66.2, 61.5, 72.37}) {
    drawScenePass(t);
    drawPostPass(t);
    glFinish();
    const std::vector<uint8_t> table = readFramebufferBytes(mosaicBoundsTarget().framebuffer, size.columns, size.rows);
    const std::vector<uint8_t> partTexels =
        readFramebufferBytes(mosaicBoundsPartsTarget().framebuffer, size.columns * parts, size.rows * parts);
    int split = 0;  // tiles whose parts hold different codes
    for (int row = 0; row < size.rows; ++row)
      for (int column = 0; column < size.columns; ++column) {
        Codes lowest = {65535, 65535}, highest = {0, 0};
        for (int j = 0; j < parts; ++j)
          for (int i = 0; i < parts; ++i) {
            const size_t at = static_cast<size_t>(row * parts + j) * size.columns * parts + column * parts + i;
            const Codes part = codesAt(partTexels, at);
            lowest = {std::min(lowest.bottom, part.bottom), std::min(lowest.topDepth, part.topDepth)};
            highest = {std::max(highest.bottom, part.bottom), std::max(highest.topDepth, part.topDepth)};
          }
        const Codes texel = codesAt(table, static_cast<size_t>(row) * size.columns + column);
        EXPECT_EQ(texel.bottom, lowest.bottom) << t << " s, tile " << column << ", " << row;
        EXPECT_EQ(texel.topDepth, lowest.topDepth) << t << " s, tile " << column << ", " << row;
        if (highest.bottom != lowest.bottom || highest.topDepth != lowest.topDepth) ++split;
      }
    if (t < 72.0) {
      EXPECT_GT(split, size.rows * size.columns / 2) << t << " s";
    } else {
      EXPECT_EQ(split, 0) << t << " s";
      EXPECT_EQ(codesAt(table, 0).bottom, 0) << t << " s";
    }
  }
}

}  // namespace
