#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "render/frame_pipeline.h"
#include "tests/e2e/check/check_commands.h"
#include "tools/capture/headless_pipeline.h"

namespace {

// The production's frame at t, drawn here at width x height, written as raw RGB.
std::string screenshotOf(double t, int width, int height, const std::string& name) {
  std::string error;
  EXPECT_TRUE(prepareHeadlessPipeline(width, height, 1, &error)) << error;
  setFrameTime(t);
  drawFrame();
  const std::vector<uint8_t> rgba = readWindowPixels(width, height);
  std::vector<char> rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
  const std::string path = testing::TempDir() + name + ".rgb";
  std::ofstream(path, std::ios::binary).write(rgb.data(), static_cast<std::streamsize>(rgb.size()));
  return path;
}

struct MatchCase {
  const char* name;
  double shownTime;  // the frame in the screenshot
  int width, height;
  double around, span, step;
  bool found;  // a frame within the tolerance, at the shown time
};

// Screenshots large enough for the small coarse pass and too small for it, frames of the
// Vortex (which turns) and of the Fractal (which flickers at its beats), searched off-centre;
// and a search in another scene, which must find nothing.
const MatchCase kCases[] = {
    {"vortex_small_coarse", 31.237, 256, 192, 31.0, 0.5, 0.05, true},
    {"fractal_small_coarse", 74.81, 256, 192, 75.2, 0.6, 0.05, true},
    {"vortex_full_coarse", 30.5, 128, 96, 30.3, 0.4, 0.05, true},
    {"another_scene", 31.237, 256, 192, 12.0, 0.5, 0.05, false},
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchFrame : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchFrame, FindsTheShownFrameTimeOrNothing) {
  const MatchCase& c = GetParam();
  const std::string image = screenshotOf(c.shownTime, c.width, c.height, c.name);
  const Options options = {{"--image", image},
                           {"--size", std::to_string(c.width) + "x" + std::to_string(c.height)},
                           {"--around", std::to_string(c.around)},
                           {"--span", std::to_string(c.span)},
                           {"--step", std::to_string(c.step)},
                           {"--refine", "yes"}};
  testing::internal::CaptureStdout();
  const int status = matchFrameCommand(options);
  std::fflush(stdout);
  const std::string printed = testing::internal::GetCapturedStdout();
  double best = -1, difference = -1;
  const size_t at = printed.find("best frame time");
  ASSERT_NE(at, std::string::npos) << printed;
  ASSERT_EQ(std::sscanf(printed.c_str() + at, "best frame time %lf s, mean difference %lf", &best, &difference), 2);
  if (c.found) {
    EXPECT_EQ(status, 0) << printed;
    // The frame drawn at the found time is the screenshot's, near enough to the pixel.
    EXPECT_NEAR(best, c.shownTime, 0.003) << printed;
    EXPECT_LT(difference, 0.002) << printed;
    // Found by the small coarse pass where the screenshot is large enough for it.
    if (c.width >= 256) {
      EXPECT_EQ(printed.find("searching at full size"), std::string::npos) << printed;
    }
  } else {
    EXPECT_EQ(status, 1) << printed;
    EXPECT_GT(difference, 0.03) << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchFrame, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

}  // namespace
