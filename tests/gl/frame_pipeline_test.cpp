// The frame pipeline with stand-in programs: which program draws, with which time, into
// which target, and what the next pass samples.
#include "render/frame_pipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/run_settings.h"
#include "render/scene_timeline.h"
#include "render/shader_registry.h"
#include "tests/gl/harness/gl_test_harness.h"
#include "tools/capture/headless_pipeline.h"

namespace {

constexpr int kW = 16;
constexpr int kH = 8;

// Scene stand-in: red = iTime / 64, green = program id / 8, and the resolution it was given.
std::string sceneStandIn(int id) {
  return "#version 130\nuniform float iTime; uniform vec2 iResolution;\n"
         "void main() { gl_FragColor = vec4(iTime / 64., " + std::to_string(id) +
         ". / 8., iResolution.x == " + std::to_string(kW) + ". && iResolution.y == " + std::to_string(kH) +
         ". ? 1. : 0., 1.); }\n";
}

// Post stand-in: the scene pixel with blue replaced by iTime / 128 and alpha by iFSAA / 36.
const char* const kPostStandIn =
    "#version 130\nuniform float iTime; uniform float iFSAA; uniform vec2 iResolution; uniform sampler2D iChannel0;\n"
    "void main() { vec4 s = texelFetch(iChannel0, ivec2(gl_FragCoord.xy), 0);\n"
    " gl_FragColor = vec4(s.rg, iTime / 128., iFSAA / 36.); }\n";

// HUD stand-in: the post pixel's green, blue and alpha moved down a channel (the window
// has no alpha), the last scaled by iFontWidth / 26 if the font texture is bound on unit 1.
const char* const kHudStandIn =
    "#version 130\nuniform float iTime; uniform float iFontWidth; uniform float iFSAA; uniform vec2 iResolution;\n"
    "uniform sampler2D iChannel0; uniform sampler2D iFont;\n"
    "void main() { vec4 s = texelFetch(iChannel0, ivec2(gl_FragCoord.xy), 0);\n"
    " bool font = textureSize(iFont, 0) == ivec2(26);\n"
    " gl_FragColor = vec4(s.gb, font ? iFontWidth / 26. * s.a : 0., 1.); }\n";

std::array<float, 4> readPixel(GLuint framebuffer) {
  std::array<uint8_t, 4> bytes{};
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  return {bytes[0] / 255.f, bytes[1] / 255.f, bytes[2] / 255.f, bytes[3] / 255.f};
}

class FramePipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(prepareHeadlessPipeline(kW, kH, 9, &error)) << error;
    for (int p : {kLeafProgram, kVortexProgram, kFractalProgram}) standIn(p, sceneStandIn(p));
    standIn(kPostProgram, kPostStandIn);
    standIn(kHudProgram, kHudStandIn);
  }

  // Links `source` into program p's handle, looking p's own slots up in it.
  void standIn(int p, const std::string& source) {
    sources[p] = source;
    units[p] = ShaderUnit{0, GL_FRAGMENT_SHADER, sources[p].c_str(), "stand-in.glsl"};
    // A private table whose row p is the stand-in, so unit "p" of the copy is it.
    lists[p] = static_cast<Unit>(p);
    ShaderProgram copy = shaderPrograms[p];
    copy.unitCount = 1;
    copy.unitList = &lists[p];
    linkProgram(copy, units);
    shaderPrograms[p].handle = copy.handle;
  }

  std::array<std::string, 6> sources;
  ShaderUnit units[6] = {};
  std::array<Unit, 6> lists{};
};

TEST_F(FramePipeline, DrawsTheTimelinesSceneWithItsOwnTimeThroughPostAndHud) {
  struct Case {
    double t;
    int program;
    double sceneTime;
  };
  const Case cases[] = {{5.0, kLeafProgram, 5.0},
                        {28.200000762939453, kVortexProgram, 0.0},
                        {60.0, kVortexProgram, 60.0 - 28.200000762939453},
                        {70.0, kFractalProgram, 0.0},
                        {100.0, kFractalProgram, 30.0}};
  for (const Case& c : cases) {
    setFrameTime(c.t);
    drawFrame();
    const auto scene = readPixel(sceneTarget().framebuffer);
    EXPECT_NEAR(scene[0], c.sceneTime / 64.0, 1.0 / 255) << "t = " << c.t;
    EXPECT_NEAR(scene[1], c.program / 8.0, 1.0 / 255) << "t = " << c.t;
    EXPECT_EQ(scene[2], 1.f) << "scene resolution at t = " << c.t;
    const auto post = readPixel(postTarget().framebuffer);
    EXPECT_EQ(post[1], scene[1]) << "the post pass samples the scene image";
    EXPECT_NEAR(post[2], c.t / 128.0, 1.0 / 255) << "post gets the global time";
    EXPECT_NEAR(post[3], 9.0 / 36.0, 1.0 / 255) << "post gets iFSAA";
    const auto window = readPixel(0);
    EXPECT_EQ(window[0], scene[1]) << "the HUD samples the post image";
    EXPECT_EQ(window[1], post[2]);
    EXPECT_NEAR(window[2], post[3], 1.0 / 255) << "the HUD sees the font on unit 1 and iFontWidth 26";
  }
}

TEST_F(FramePipeline, APausedClockDrawsTheSameFrame) {
  setFrameTime(33.3);
  drawFrame();
  const auto first = readPixel(0);
  drawFrame();
  EXPECT_EQ(readPixel(0), first);
}

TEST_F(FramePipeline, ATimeAboveTheEndEndsTheProcessWithCodeZero) {
  // A fresh process for the ending, not a fork: the driver's threads (its shader cache's
  // writer among them) do not come along into a forked child, and an ending through exit
  // there (the sanitizer build's) once hung until the test's time limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setFrameTime(100.0000001);
        drawFrame();
        std::_Exit(3);  // not reached when the end test holds
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FullFrame, RealProgramsDrawAFrameWithoutNaN) {
  std::string error;
  ASSERT_TRUE(prepareHeadlessPipeline(kW, kH, 1, &error)) << error;
  for (double t : {0.5, 40.0, 80.0}) {
    setFrameTime(t);
    drawFrame();
    std::vector<uint8_t> pixels = readWindowPixels(kW, kH);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kW * kH * 4));
    bool anyLit = false;
    for (size_t i = 0; i < pixels.size(); i += 4) anyLit = anyLit || pixels[i] + pixels[i + 1] + pixels[i + 2] > 0;
    EXPECT_TRUE(anyLit) << "an all-black frame at t = " << t;
  }
}

}  // namespace
