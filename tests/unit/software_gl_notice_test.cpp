/*
 * Holds the software-rendering notice to three promises: which renderer strings count as drawing
 * on the CPU, how the estimated frame rate scales with the settings, and what the message tells
 * the user. The estimate is tested by ratios and order, so its absolute scale may be retuned. The
 * message is tested by fragments, so the words around them may change.
 */
#include "host/software_gl_notice.h"

#include <gtest/gtest.h>

namespace {

// The AMD string mentions LLVM yet must give false, so matching on "LLVM" alone would be wrong.
// Empty and null names count as not software.
TEST(SoftwareGlNotice, KnowsTheRenderersThatDrawOnTheCpu) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"GDI Generic", true},
      {"Software Rasterizer", true},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(none)");
  }
}

TEST(SoftwareGlNotice, FrameRateFollowsPixelsSamplesAndCores) {
  const double base = expectedSoftwareFramesPerSecond(1280, 720, 36, 8);
  EXPECT_GT(base, 0.0);
  EXPECT_NEAR(expectedSoftwareFramesPerSecond(1280, 720, 36, 16), 2 * base, 1e-9);
  // 640 x 360 has a quarter of the pixels of 1280 x 720, hence four times the rate.
  EXPECT_NEAR(expectedSoftwareFramesPerSecond(640, 360, 36, 8), 4 * base, 1e-9);
  // For samples only the order is fixed: fewer must be faster, by no set ratio.
  EXPECT_GT(expectedSoftwareFramesPerSecond(1280, 720, 1, 8), base);
  EXPECT_GT(expectedSoftwareFramesPerSecond(1280, 720, 9, 8), expectedSoftwareFramesPerSecond(1280, 720, 16, 8));
}

TEST(SoftwareGlNotice, OneLineWithTheSettingsAndWhatHelps) {
  RunSettings settings;
  settings.width = 1920;
  settings.height = 1080;
  settings.fsaaSamples = 25;
  const std::string line = softwareGlNotice("llvmpipe (LLVM 15.0.6, 256 bits)", settings, 4);
  // The first newline must also be the last character, which keeps the notice to one line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  for (const char* part : {"llvmpipe (LLVM 15.0.6, 256 bits)", "4 cores", "1920 x 1080", "FSAA 25",
                           "FSAA 1x (None) gives", "640 x 360", "LP_NUM_THREADS"}) {
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
  }
}

// Advice only for what can still be lowered.
TEST(SoftwareGlNotice, AdvisesOnlyWhatTheSettingsStillAllow) {
  // Size and FSAA already sit at the lowest values the notice suggests, so only the thread advice
  // may remain.
  RunSettings settings;
  settings.width = 640;
  settings.height = 360;
  settings.fsaaSamples = 1;
  const std::string line = softwareGlNotice("llvmpipe", settings, 8);
  EXPECT_EQ(line.find("FSAA 1x (None) gives"), std::string::npos) << line;
  EXPECT_EQ(line.find("with FSAA 1x about"), std::string::npos) << line;
  EXPECT_NE(line.find("LP_NUM_THREADS"), std::string::npos) << line;
}

}  // namespace
