// Every pass of the production against the pictures of the units it was first written with.
// tests/gl/reference_units holds those units as they stood before the passes were made
// cheaper; this test links them into reference programs, draws them at the moments where
// the passes do their heaviest and their median work and where a scene or the mosaic starts
// or ends, and compares them with what the frame pipeline draws now:
//
// - a scene pass may differ by a little: in at least 99.5 % of the pixels no channel is more
//   than 4/255 away, and the mean absolute difference is at most 0.5/255;
// - the post pass may differ by that much while the mosaic can show, and is identical
//   outside that window;
// - the HUD pass and the loading screen are identical.
//
// The post and HUD references are drawn over the pipeline's own scene and post pictures of
// the same frame, so that each pass is judged on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/scene_times.h"
#include "gl/full_screen_quad.h"
#include "gl/window_framebuffer.h"
#include "render/frame_pipeline.h"
#include "render/shader_registry.h"
#include "render/text_texture.h"
#include "tests/gl/harness/gl_test_harness.h"
#include "tools/capture/headless_pipeline.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 180;
constexpr int kFsaa = 4;

// The mosaic's window in global time (the post pass draws its cells from 61.233 s to
// 72.385 s).
constexpr double kMosaicStart = 61.233;
constexpr double kMosaicEnd = 72.385;

// The tolerance for a pass drawn by a cheaper method: the share of pixels allowed to have a
// channel more than kNearSteps away, and the mean absolute difference, both in 1/255 steps.
constexpr int kNearSteps = 4;
constexpr double kFarShareAllowed = 0.005;
constexpr double kMeanStepsAllowed = 0.5;

std::string readReferenceUnit(const std::string& name) {
  const std::string path = std::string(OMBREVALISSE_REFERENCE_UNITS) + "/" + name + ".glsl";
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A reference program from the kept units, linked in the order given; cached by its first
// unit's name.
GLuint referenceProgram(const std::vector<std::string>& units) {
  static std::map<std::string, GLuint> programs;
  auto found = programs.find(units.front());
  if (found != programs.end()) return found->second;
  std::vector<std::string> texts;
  for (const std::string& unit : units) texts.push_back(readReferenceUnit(unit));
  std::vector<const char*> sources;
  for (const std::string& text : texts) sources.push_back(text.c_str());
  const GLuint program = linkTestProgram(sources);
  programs[units.front()] = program;
  return program;
}

const std::vector<std::string> kHudUnits = {
    "text/hud",          "library/scale",     "library/rand",  "library/lfnoise", "text/rshort",
    "text/rfloat",       "library/dbox",      "library/dcircle", "library/dlinesegment",
    "library/drhomboid", "library/dcirclesegment", "library/stroke", "text/dglyph",
    "text/dstring",      "text/dfloat",       "library/smoothmin", "text/dint",   "text/dtime",
    "text/addwindow",    "library/dvoronoi"};
const std::vector<std::string> kPostUnits = {"passes/post",   "library/scale", "library/rand",
                                             "library/lfnoise", "library/stroke", "library/dvoronoi",
                                             "library/hash22", "library/rot3",  "library/dbox3",
                                             "library/add",   "library/normal"};

// RGBA8 pixels, bottom row first.
using Bytes = std::vector<uint8_t>;

Bytes readFramebuffer(GLuint framebuffer) { return readFramebufferBytes(framebuffer, kW, kH); }

// How far one picture is from another, over the colour channels.
struct Difference {
  int differing = 0;      // pixels with any channel different
  int far = 0;            // pixels with a channel more than kNearSteps away
  double meanSteps = 0.;  // mean absolute difference per channel, in 1/255 steps
  int largest = 0;        // largest channel difference
  std::string firstFar;   // where the first far pixel is

  double farShare() const { return static_cast<double>(far) / (kW * kH); }
  std::string describe() const {
    std::ostringstream out;
    out << differing << " pixels differ, " << far << " (" << 100. * farShare() << " %) by more than " << kNearSteps
        << "/255, mean " << meanSteps << "/255, largest " << largest << "/255";
    if (!firstFar.empty()) out << ", first far pixel " << firstFar;
    return out.str();
  }
};

Difference compare(const Bytes& now, const Bytes& reference) {
  Difference d;
  long long sum = 0;
  for (size_t i = 0; i < now.size(); i += 4) {
    int worst = 0;
    for (size_t k = 0; k < 3; ++k) {
      const int step = std::abs(int(now[i + k]) - int(reference[i + k]));
      sum += step;
      worst = std::max(worst, step);
    }
    if (worst > 0) ++d.differing;
    if (worst > kNearSteps && d.far++ == 0) {
      const size_t pixel = i / 4;
      d.firstFar = "column " + std::to_string(pixel % kW) + ", row " + std::to_string(pixel / kW) + " from the bottom";
    }
    d.largest = std::max(d.largest, worst);
  }
  d.meanSteps = static_cast<double>(sum) / (3.0 * kW * kH);
  return d;
}

void expectWithinTolerance(const Difference& d, const std::string& what) {
  EXPECT_LE(d.farShare(), kFarShareAllowed) << what << ": " << d.describe();
  EXPECT_LE(d.meanSteps, kMeanStepsAllowed) << what << ": " << d.describe();
}

void expectIdentical(const Difference& d, const std::string& what) {
  EXPECT_EQ(d.differing, 0) << what << ": " << d.describe();
}

class PassReferencePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(prepareHeadlessPipeline(kW, kH, kFsaa, &error)) << error;
  }

  // Draws the frame of global time t and keeps the three passes' pictures.
  void drawFrameAt(double t) {
    setFrameTime(t);
    drawFrame();
    glFinish();
    scene = readFramebuffer(sceneTarget().framebuffer);
    post = readFramebuffer(postTarget().framebuffer);
    window = readFramebuffer(windowFramebuffer());
  }

  // The reference scene pass of global time t.
  Bytes referenceScene(double t) {
    const char* unit = "passes/leaf";
    double start = 0.;
    if (t >= kSceneTimes[2].startTime) {
      unit = "passes/fractal";
      start = kSceneTimes[2].startTime;
    } else if (t >= kSceneTimes[1].startTime) {
      unit = "passes/vortex";
      start = kSceneTimes[1].startTime;
    }
    const GLuint program = referenceProgram({unit});
    return imageBytes(drawProgramToBytes(program, kW, kH, [&] {
      glUniform1f(glGetUniformLocation(program, "iTime"), static_cast<float>(t - start));
      glUniform2f(glGetUniformLocation(program, "iResolution"), float(kW), float(kH));
    }));
  }

  // The reference post pass over the pipeline's scene picture of the frame.
  Bytes referencePost(double t) {
    const GLuint program = referenceProgram(kPostUnits);
    return imageBytes(drawProgramToBytes(program, kW, kH, [&] {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, sceneTarget().texture);
      glUniform1i(glGetUniformLocation(program, "iChannel0"), 0);
      glUniform1f(glGetUniformLocation(program, "iTime"), static_cast<float>(t));
      glUniform1f(glGetUniformLocation(program, "iFSAA"), float(kFsaa));
      glUniform2f(glGetUniformLocation(program, "iResolution"), float(kW), float(kH));
    }));
  }

  // The reference HUD pass over the pipeline's post picture of the frame, drawn into the
  // window's framebuffer as the pipeline draws it (its colour format is the window's own).
  Bytes referenceHud(double t) {
    const GLuint program = referenceProgram(kHudUnits);
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer());
    glViewport(0, 0, kW, kH);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textDataTexture());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, postTarget().texture);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "iChannel0"), 0);
    glUniform1i(glGetUniformLocation(program, "iFont"), 1);
    glUniform1f(glGetUniformLocation(program, "iFontWidth"), static_cast<float>(kTextTextureWidth));
    glUniform1f(glGetUniformLocation(program, "iTime"), static_cast<float>(t));
    glUniform1f(glGetUniformLocation(program, "iFSAA"), float(kFsaa));
    glUniform2f(glGetUniformLocation(program, "iResolution"), float(kW), float(kH));
    drawFullScreenQuad();
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    return readFramebuffer(windowFramebuffer());
  }

  Bytes scene, post, window;
};

// Global times: each scene's first and last frames, its heaviest and its median moment
// (from a scan every 0.5 s at 640 x 360: the Leaf at 12 s and 20 s, the Vortex at 10.5 s
// and 24 s of its own time, the Fractal at 19 s and 15 s of its own time), and moments
// where its own stages change (the Vortex's twelve layers from beat 17, their turn from beat
// 20 to beat 24, the zoom from beat 40; the Fractal's fade to black).
const double kSceneMoments[] = {
    0.0,  3.0,  12.0, 20.0, 28.15,                                // Leaf
    28.2, 35.7, 36.3, 38.7, 40.0, 46.0, 52.2, 62.5, 69.95,        // Vortex
    70.0, 74.0, 85.0, 89.0, 98.5, 99.95,                          // Fractal
};

TEST_F(PassReferencePixels, ScenePassesStayWithinTheToleranceOfTheirFirstPictures) {
  for (double t : kSceneMoments) {
    drawFrameAt(t);
    const Bytes reference = referenceScene(t);
    // A black picture would match a wrong one too easily; only the Fractal's last second,
    // after its fade, is black.
    if (t < kEndTime - 1.) {
      ASSERT_GT(compare(reference, Bytes(reference.size(), 0)).differing, kW * kH / 20) << "reference at " << t << " s";
    }
    expectWithinTolerance(compare(scene, reference), "scene pass at " + std::to_string(t) + " s");
  }
}

// The edges of the mosaic's window, moments inside it, and moments where only the scanline
// tint, the emblem, the title card or the band show.
const double kPostMoments[] = {5.0,  12.0,   30.0,   45.0,  61.2,  61.25, 62.5,
                               66.2, 69.95, 70.0, 71.8, 72.37, 72.4, 99.9};

TEST_F(PassReferencePixels, PostPassIsIdenticalOutsideTheMosaicAndNearItInside) {
  for (double t : kPostMoments) {
    drawFrameAt(t);
    const Difference d = compare(post, referencePost(t));
    const std::string what = "post pass at " + std::to_string(t) + " s";
    if (t >= kMosaicStart && t <= kMosaicEnd)
      expectWithinTolerance(d, what);
    else
      expectIdentical(d, what);
  }
}

TEST_F(PassReferencePixels, HudPassIsIdentical) {
  for (double t : {5.0, 12.0, 45.0, 66.2, 99.9}) {
    drawFrameAt(t);
    expectIdentical(compare(window, referenceHud(t)), "HUD pass at " + std::to_string(t) + " s");
  }
}

TEST_F(PassReferencePixels, LoadingScreenIsIdentical) {
  const ShaderProgram& loading = shaderPrograms[kLoadingScreenProgram];
  const GLuint reference = referenceProgram({"passes/loading_screen"});
  for (float progress : {0.f, 0.37f, 1.f}) {
    auto draw = [&](GLuint program) {
      return imageBytes(drawProgramToBytes(program, kW, kH, [&] {
        glUniform1f(glGetUniformLocation(program, "iProgress"), progress);
        glUniform2f(glGetUniformLocation(program, "iResolution"), float(kW), float(kH));
      }));
    };
    expectIdentical(compare(draw(loading.handle), draw(reference)),
                    "loading screen at progress " + std::to_string(progress));
  }
}

// The comparison itself: a picture moved by one step everywhere is near, one that differs by
// 5 steps in 1 % of its pixels is not, and neither is identical.
TEST(PassReferenceComparison, TellsNearFromFar) {
  Bytes a(static_cast<size_t>(kW) * kH * 4, 100);
  Bytes near = a, far = a;
  for (size_t i = 0; i < near.size(); i += 4) near[i] = 101;
  for (int p = 0; p < kW * kH / 100; ++p) far[static_cast<size_t>(p) * 4 + 1] = 105;
  const Difference dn = compare(near, a), df = compare(far, a);
  EXPECT_EQ(dn.far, 0);
  EXPECT_EQ(dn.differing, kW * kH);
  EXPECT_NEAR(dn.meanSteps, 1. / 3., 1e-9);
  EXPECT_EQ(df.far, kW * kH / 100);
  EXPECT_GT(df.farShare(), kFarShareAllowed);
  EXPECT_EQ(compare(a, a).differing, 0);
}

}  // namespace
