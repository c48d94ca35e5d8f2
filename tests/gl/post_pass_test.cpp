// The post pass over a known scene picture: the scanline tint, the cell mosaic window and
// the emblem behind its noise gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "embedded_shaders.h"
#include "render/shader_registry.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

constexpr float kMosaicStart = 61.233f;
constexpr float kMosaicEnd = 72.385f;

// An RGBA8 picture standing in for the scene target.
struct ScenePicture {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  Vec4 at(int x, int y) const {
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
  }
};

// A picture with every byte value spread over it, black and white pixels included.
ScenePicture variedPicture(int w, int h) {
  ScenePicture picture{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  uint32_t state = 12345;
  for (size_t i = 0; i < picture.bytes.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    picture.bytes[i] = static_cast<uint8_t>(state >> 24);
  }
  for (int x = 0; x < w; ++x) {  // a black row and a white row
    for (int k = 0; k < 3; ++k) {
      picture.bytes[(static_cast<size_t>(3) * w + x) * 4 + k] = 0;
      picture.bytes[(static_cast<size_t>(7) * w + x) * 4 + k] = 255;
    }
  }
  return picture;
}

ScenePicture uniformPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  ScenePicture picture{w, h, {}};
  for (int i = 0; i < w * h; ++i) picture.bytes.insert(picture.bytes.end(), {r, g, b, 255});
  return picture;
}

// Uploads the picture the way the scene target is set up: linear filtering, repeat wrap.
GLuint uploadPicture(const ScenePicture& picture) {
  glActiveTexture(GL_TEXTURE0);
  return uploadRgbaTexture(picture.width, picture.height, picture.bytes.data(), GL_LINEAR);
}

// The post program linked from its unit list; `passUnit` replaces the post pass unit.
GLuint linkPostProgram(const char* passUnit) {
  const ShaderProgram& post = shaderPrograms[kPostProgram];
  std::vector<const char*> sources;
  for (int i = 0; i < post.unitCount; ++i) {
    const ShaderUnit& unit = shaderUnit(post.unitList[i]);
    sources.push_back(unit.source == embedded::passes_post ? passUnit : unit.source);
  }
  return linkTestProgram(sources);
}

GLuint postProgram() {
  static GLuint program = linkPostProgram(embedded::passes_post);
  return program;
}

// The post program writing its colour before the final clamp, so that a NaN or an
// infinity cannot hide behind it; 0 if the clamp is not where it is expected.
GLuint unclampedPostProgram() {
  static const std::string text = [] {
    std::string source = embedded::passes_post;
    const std::string clamped = "fragColor = vec4(clamp(col, 0., 1.), 1.);";
    const size_t at = source.find(clamped);
    return at == std::string::npos ? std::string() : source.replace(at, clamped.size(), "fragColor = vec4(col, 1.);");
  }();
  static GLuint program = text.empty() ? 0 : linkPostProgram(text.c_str());
  return program;
}

FloatImage drawPost(const ScenePicture& picture, float t, float fsaa = 4.f, GLuint program = postProgram()) {
  const GLuint texture = uploadPicture(picture);
  FloatImage image = drawProgramToFloat(program, picture.width, picture.height, [&] {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glGetUniformLocation(program, "iChannel0"), 0);
    glUniform1f(glGetUniformLocation(program, "iTime"), t);
    glUniform2f(glGetUniformLocation(program, "iResolution"), float(picture.width), float(picture.height));
    glUniform1f(glGetUniformLocation(program, "iFSAA"), fsaa);
  });
  glDeleteTextures(1, &texture);
  return image;
}

// The scanline tint added to a colour, clamped: what the pass returns where it draws
// neither the emblem nor the mosaic.
Vec4 tinted(Vec4 colour, int y, int height, float t) {
  const double s = std::sin(1050.0 * (y + 0.5) / height + 5.0 * double(t));
  auto clamp01 = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
  return {clamp01(colour.x), clamp01(colour.y + 0.05 * s), clamp01(colour.z + 0.1 * s), 1.f};
}

bool sameColour(const Vec4& a, const Vec4& b, float tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance &&
         std::abs(a.w - b.w) <= tolerance;
}

bool finite(const Vec4& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

// The emblem gate's noise, lfnoise((t, t)) + 0.5, from the library units the pass links.
std::vector<float> gateValues(const std::vector<float>& times) {
  const std::string probe = std::string("#version 130\n") + kProbePrelude +
                            "void lfnoise(in vec2 t, out float n);\n"
                            "void main() { float n; lfnoise(vec2(probeInput(0).x), n);"
                            " gl_FragColor = vec4(n + 0.5); }\n";
  std::vector<std::vector<Vec4>> rows;
  for (float t : times) rows.push_back({{t, 0, 0, 0}});
  std::vector<float> values;
  for (const Vec4& v : evaluateProbe({embedded::library_rand, embedded::library_lfnoise}, probe, rows))
    values.push_back(v.x);
  return values;
}

// Times outside the mosaic window where the gate is clearly closed (value above 0.05) or
// clearly open (below -0.05).
std::vector<float> gateTimes(bool open) {
  std::vector<float> times;
  for (int k = 0; k < 2000; ++k) times.push_back(0.025f + 0.05f * k);
  const std::vector<float> gate = gateValues(times);
  std::vector<float> found;
  for (size_t i = 0; i < times.size(); ++i) {
    if (times[i] > kMosaicStart - 0.5f && times[i] < kMosaicEnd + 0.5f) continue;
    if (open ? gate[i] < -0.05f : gate[i] > 0.05f) found.push_back(times[i]);
  }
  return found;
}

// Where the emblem can appear: within 0.06 screen heights of its centre, which shows at
// 0.05 of the width from the left and 0.95 of the height from the bottom.
bool nearEmblem(int x, int y, int w, int h) {
  const double cx = 0.05 * w, cy = 0.95 * h;
  return std::hypot(x + 0.5 - cx, y + 0.5 - cy) < 0.06 * h;
}

class PostPass : public ::testing::Test {
 protected:
  void SetUp() override { ensureGlContext(); }
};

TEST_F(PostPass, GateClosedOutsideTheMosaicWindowGivesTheSceneColourPlusTheTintClamped) {
  const std::vector<float> closed = gateTimes(false);
  ASSERT_GE(closed.size(), 3u);
  // One time in each scene's span where possible, and the last of the production.
  std::vector<float> times = {closed.front(), closed[closed.size() / 2], closed.back()};
  const ScenePicture picture = variedPicture(64, 36);
  for (float t : times) {
    const FloatImage image = drawPost(picture, t);
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const Vec4 expected = tinted(picture.at(x, y), y, picture.height, t);
        if (!sameColour(image.at(x, y), expected, 2e-3f) && ++differing <= 5) {
          ADD_FAILURE() << "t " << t << " pixel " << x << ", " << y << ": got (" << image.at(x, y).x << ", "
                        << image.at(x, y).y << ", " << image.at(x, y).z << ") expected (" << expected.x << ", "
                        << expected.y << ", " << expected.z << ")";
        }
      }
    }
    EXPECT_EQ(differing, 0) << "t " << t;
  }
}

TEST_F(PostPass, NoMosaicAtTheEndsOfItsWindowAndAMosaicInside) {
  const ScenePicture grey = uniformPicture(64, 36, 128, 128, 128);
  const std::vector<float> gate = gateValues({kMosaicStart, kMosaicEnd, 66.f});
  for (int i = 0; i < 2; ++i) {
    const float t = i == 0 ? kMosaicStart : kMosaicEnd;
    const FloatImage image = drawPost(grey, t);
    int differing = 0;
    for (int y = 0; y < grey.height; ++y) {
      for (int x = 0; x < grey.width; ++x) {
        if (gate[i] <= 0.f && nearEmblem(x, y, grey.width, grey.height)) continue;
        if (!sameColour(image.at(x, y), tinted(grey.at(x, y), y, grey.height, t), 2e-3f)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "t " << t;
  }

  // Inside the window the spheres replace the picture; rays between them reach the floor
  // and leave black (plus the tint).
  const float t = 66.f;
  const FloatImage image = drawPost(grey, t);
  int unchanged = 0, black = 0, total = 0;
  for (int y = 0; y < grey.height; ++y) {
    for (int x = 0; x < grey.width; ++x) {
      if (gate[2] <= 0.f && nearEmblem(x, y, grey.width, grey.height)) continue;
      ++total;
      const Vec4& p = image.at(x, y);
      EXPECT_TRUE(finite(p));
      if (sameColour(p, tinted(grey.at(x, y), y, grey.height, t), 2e-3f)) ++unchanged;
      if (sameColour(p, tinted({0, 0, 0, 1}, y, grey.height, t), 2e-3f)) ++black;
    }
  }
  EXPECT_LT(unchanged, total / 10);
  EXPECT_GT(black, 0);
  EXPECT_LT(black, total);
}

TEST_F(PostPass, MosaicCellsFollowThePictureBrightness) {
  // Brighter cells hold larger spheres, so a white picture leaves fewer floor pixels than a
  // dark grey one; black cells shade to black, and only a lit picture gives lit spheres.
  const float t = 66.f;
  const FloatImage onBlack = drawPost(uniformPicture(64, 36, 0, 0, 0), t);
  const FloatImage onDark = drawPost(uniformPicture(64, 36, 40, 40, 40), t);
  const FloatImage onWhite = drawPost(uniformPicture(64, 36, 255, 255, 255), t);
  int floorOnDark = 0, floorOnWhite = 0;
  double redOnBlack = 0, redOnWhite = 0;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (nearEmblem(x, y, 64, 36)) continue;
      const Vec4 floorColour = tinted({0, 0, 0, 1}, y, 36, t);
      if (sameColour(onDark.at(x, y), floorColour, 2e-3f)) ++floorOnDark;
      if (sameColour(onWhite.at(x, y), floorColour, 2e-3f)) ++floorOnWhite;
      redOnBlack += onBlack.at(x, y).x;
      redOnWhite += onWhite.at(x, y).x;
    }
  }
  EXPECT_EQ(redOnBlack, 0.0);  // the tint carries no red
  EXPECT_GT(redOnWhite, 100.0);
  EXPECT_GT(floorOnDark, 0);
  EXPECT_LT(floorOnWhite, floorOnDark);
}

TEST_F(PostPass, EmblemShowsWhileTheGateIsOpenAndOnlyAroundItsCorner) {
  const std::vector<float> open = gateTimes(true);
  ASSERT_FALSE(open.empty()) << "the gate never opens outside the mosaic window";
  const ScenePicture green = uniformPicture(320, 180, 26, 153, 26);
  for (float t : {open.front(), open.back()}) {
    const FloatImage image = drawPost(green, t);
    int changedNear = 0, skin = 0, changedElsewhere = 0;
    for (int y = 0; y < green.height; ++y) {
      for (int x = 0; x < green.width; ++x) {
        const Vec4& p = image.at(x, y);
        const bool unchanged = sameColour(p, tinted(green.at(x, y), y, green.height, t), 2e-3f);
        if (!nearEmblem(x, y, green.width, green.height)) {
          if (!unchanged) ++changedElsewhere;
          continue;
        }
        if (unchanged) continue;
        ++changedNear;
        if (p.x > p.y + 0.1f && p.x > p.z) ++skin;  // the red outer skin of the cube
      }
    }
    EXPECT_EQ(changedElsewhere, 0) << "t " << t;
    EXPECT_GT(changedNear, 10) << "t " << t;
    EXPECT_GT(skin, 0) << "t " << t;
  }
}

TEST_F(PostPass, NoPixelIsNaNAroundTheMosaicWindowAndWithTheEmblem) {
  const std::vector<float> open = gateTimes(true);
  std::vector<float> times = {61.2331f, 61.3f, 62.f, 66.f, 71.5f, 72.38f, 72.3849f};
  if (!open.empty()) times.push_back(open.front());
  const GLuint unclamped = unclampedPostProgram();
  ASSERT_NE(unclamped, 0u) << "the pass no longer ends with the expected clamp";
  const ScenePicture picture = variedPicture(64, 36);
  for (float t : times) {
    const FloatImage image = drawPost(picture, t, 36.f, unclamped);
    int nonFinite = 0;
    for (const Vec4& p : image.pixels)
      if (!finite(p)) ++nonFinite;
    EXPECT_EQ(nonFinite, 0) << "t " << t;
  }
}

}  // namespace
