// The post and HUD passes drawn in pieces (the full programs only where the emblem, the
// mosaic, the band and the title card can show) give the same pixels as the full programs
// drawn over the whole window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/frame_pipeline.h"
#include "render/pass_variants.h"
#include "render/screen_regions.h"
#include "tools/capture/headless_pipeline.h"

namespace {

struct Size {
  int w, h;
};

std::vector<uint8_t> drawPieces(double t, Size size) {
  setFrameTime(t);
  drawFrame();
  return readWindowPixels(size.w, size.h);
}

// Counts the pixels that differ and reports the first.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Size size, std::string* first) {
  int count = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] && a[i + 3] == b[i + 3]) continue;
    if (count++ == 0) {
      const size_t pixel = i / 4;
      *first = "column " + std::to_string(pixel % size.w) + ", row " + std::to_string(pixel / size.w) + " from the top";
    }
  }
  return count;
}

TEST(PassPieces, GiveTheFullProgramsPixelsAtEveryKindOfMoment) {
  // Gate open at 5, 12, 30, 69 and 99.9 s (the emblem shows); title card growing, standing
  // and shrinking at 10.6, 12 and 14.8 s; mosaic at 66 and 69 s; band only at 45 s; the
  // last frame at 100 s.
  const std::vector<double> everyKind = {5.0, 10.6, 12.0, 14.8, 30.0, 45.0, 66.0, 69.0, 99.9, 100.0};
  // 16:9 and 4:3 (the title card reaches past the left edge), with a resolve of 4 taps;
  // frames so small that the title card reaches the band's rows; and a frame large enough
  // for the band's text to stand many pixels inside its rectangles (title card, band only).
  struct Case {
    Size size;
    std::vector<double> times;
  };
  const Case cases[] = {{{192, 108}, everyKind}, {{160, 120}, everyKind}, {{28, 16}, everyKind},
                        {{16, 9}, everyKind},    {{7, 5}, everyKind},      {{640, 360}, {12.0, 45.0}}};
  for (const Case& c : cases) {
    const Size size = c.size;
    const std::vector<double>& times = c.times;
    std::string error;
    ASSERT_TRUE(prepareHeadlessPipeline(size.w, size.h, 4, &error)) << error;
    ASSERT_NE(passVariant(kHudWithoutText), nullptr);
    ASSERT_NE(passVariant(kHudWithoutBand), nullptr);
    ASSERT_NE(passVariant(kHudBandLeft), nullptr);
    ASSERT_NE(passVariant(kHudBandRight), nullptr);
    ASSERT_NE(passVariant(kHudBandPanels), nullptr);
    ASSERT_NE(passVariant(kPostWithoutLayers), nullptr);
    std::vector<std::vector<uint8_t>> pieces;
    for (double t : times) pieces.push_back(drawPieces(t, size));

    resetPassVariants();
    ASSERT_EQ(passVariant(kHudWithoutText), nullptr);
    for (size_t i = 0; i < times.size(); ++i) {
      std::string first;
      EXPECT_EQ(differingPixels(pieces[i], drawPieces(times[i], size), size, &first), 0)
          << size.w << " x " << size.h << " at " << times[i] << " s, first at " << first;
    }
  }
}

TEST(PassPieces, AVariantStandsOnlyBesideTheFullProgramItWasBuiltWith) {
  std::string error;
  ASSERT_TRUE(prepareHeadlessPipeline(64, 36, 1, &error)) << error;
  ASSERT_NE(passVariant(kPostWithoutLayers), nullptr);
  linkProgram(shaderPrograms[kPostProgram], shaderUnits);
  EXPECT_EQ(passVariant(kPostWithoutLayers), nullptr);
  EXPECT_NE(passVariant(kHudWithoutText), nullptr);
}

}  // namespace
