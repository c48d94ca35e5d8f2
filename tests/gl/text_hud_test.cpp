// The HUD program (linked from its unit list) drawn over a known picture at small sizes:
// the resolve, the band's lower limit, the title card's times and shape, and the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/shader_registry.h"
#include "tests/gl/text_gl_support.h"

namespace {

// The picture under the HUD: an RGBA8 texture, linear and repeating like the scene target.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  Vec4 at(int x, int y) const {
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
  }
};

Picture randomPicture(int w, int h, unsigned seed) {
  Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  std::mt19937 rng(seed);
  for (uint8_t& b : p.bytes) b = static_cast<uint8_t>(rng() & 0xFF);
  return p;
}

Picture checkerPicture(int w, int h) {
  Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) p.bytes[(static_cast<size_t>(y) * w + x) * 4 + k] = ((x + y) % 2) ? 255 : 0;
  return p;
}

Picture flatPicture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (size_t i = 0; i < p.bytes.size(); i += 4) {
    p.bytes[i] = r;
    p.bytes[i + 1] = g;
    p.bytes[i + 2] = b;
    p.bytes[i + 3] = 255;
  }
  return p;
}

class HudPass : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    resetShaderRegistry();
    linkProgram(shaderPrograms[kHudProgram], shaderUnits);
    program_ = shaderPrograms[kHudProgram].handle;
    font_ = text_test::makeWordTexture(textDataWords());
  }
  void TearDown() override { glDeleteTextures(1, &font_); }

  FloatImage draw(const Picture& picture, float time, float fsaa) {
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = uploadRgbaTexture(picture.width, picture.height, picture.bytes.data(), GL_LINEAR);
    const ShaderProgram& hud = shaderPrograms[kHudProgram];
    FloatImage image = drawProgramToFloat(program_, picture.width, picture.height, [&] {
      glUniform2f(uniformLocation(hud, Uniform::Resolution), static_cast<float>(picture.width),
                  static_cast<float>(picture.height));
      glUniform1f(uniformLocation(hud, Uniform::Time), time);
      glUniform1f(uniformLocation(hud, Uniform::Fsaa), fsaa);
      glUniform1f(uniformLocation(hud, Uniform::FontWidth), 26.f);
      glUniform1i(uniformLocation(hud, Uniform::Channel0), 0);
      glUniform1i(uniformLocation(hud, Uniform::Font), 1);
    });
    glDeleteTextures(1, &texture);
    return image;
  }

  GLuint program_ = 0;
  GLuint font_ = 0;
};

// uv of a pixel centre: origin at the screen centre, one unit per screen height.
struct Uv {
  double x, y;
};
Uv uvOf(int px, int py, int w, int h) {
  return {(px + 0.5) / h - 0.5 * w / h, (py + 0.5) / h - 0.5};
}

// The antialiasing step for a screen h pixels high.
double sm(double d, int h) {
  const double u = std::clamp(0.5 - d * h / 3.0, 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

double boxDistance(double x, double y, double bx, double by) {
  const double dx = std::fabs(x) - bx, dy = std::fabs(y) - by;
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0);
}

// The black frame along the screen edge, applied to one channel value.
double framed(double v, Uv uv, int w, int h) {
  const double dc = std::fabs(boxDistance(uv.x, uv.y, 0.5 * w / h, 0.5)) - 0.005;
  return v * (1.0 - sm(dc, h));
}

TEST_F(HudPass, ProgramLinksFromItsUnitListWithEverySlotActive) {
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  ASSERT_EQ(linked, GL_TRUE);
  for (Uniform uniform : {Uniform::FontWidth, Uniform::Time, Uniform::Resolution, Uniform::Channel0,
                          Uniform::Font, Uniform::Fsaa}) {
    EXPECT_NE(uniformLocation(shaderPrograms[kHudProgram], uniform), -1) << uniformName(uniform);
  }
}

TEST_F(HudPass, BelowTheBandOneSampleCopiesThePicturePixelForPixel) {
  // At 36 lines the panels' shadows would reach far below uv.y = 0.38 if drawn there.
  const int w = 64, h = 36;
  const Picture picture = randomPicture(w, h, 7);
  for (float t : {0.f, 30.f, 99.5f}) {
    const FloatImage out = draw(picture, t, 1);
    int compared = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Uv uv = uvOf(x, y, w, h);
        if (uv.y > 0.38) continue;
        const Vec4 in = picture.at(x, y);
        const Vec4 got = out.at(x, y);
        ASSERT_NEAR(got.x, framed(in.x, uv, w, h), 1e-5) << "t " << t << " pixel " << x << "," << y;
        ASSERT_NEAR(got.y, framed(in.y, uv, w, h), 1e-5) << "t " << t << " pixel " << x << "," << y;
        ASSERT_NEAR(got.z, framed(in.z, uv, w, h), 1e-5) << "t " << t << " pixel " << x << "," << y;
        EXPECT_EQ(got.w, 1.f);
        ++compared;
      }
    }
    EXPECT_EQ(compared, w * 32);
  }
  // Just above the limit the band is drawn: panels, rules and shadows change the picture.
  const FloatImage out = draw(picture, 30, 1);
  double change = 0;
  for (int x = 4; x < w - 4; ++x) change += std::fabs(out.at(x, 32).x - picture.at(x, 32).x);
  EXPECT_GT(change / (w - 8), 0.1);
}

TEST_F(HudPass, ResolveAveragesAGridOfTapsOverThreePixels) {
  const int w = 32, h = 18;
  // On a one-pixel checkerboard, taps 1.5 pixels off the centre fall between two texels.
  const Picture checker = checkerPicture(w, h);
  struct Case {
    float fsaa;
    int n;
  };
  for (const Case c : {Case{4, 2}, Case{9, 3}}) {
    const FloatImage out = draw(checker, 30, c.fsaa);
    for (int y = 3; y < 12; ++y) {
      for (int x = 3; x < w - 3; ++x) {
        const double v = ((x + y) % 2) ? 1.0 : 0.0;
        const double expected = c.n == 2 ? 0.5 : (v + 8 * 0.5) / 9;
        ASSERT_NEAR(out.at(x, y).x, expected, 2.5e-3) << "fsaa " << c.fsaa << " pixel " << x << "," << y;
      }
    }
  }
  // A flat picture stays itself for every sample count: the taps are weighted equally.
  const Picture flat = flatPicture(w, h, 200, 100, 40);
  for (float fsaa : {1.f, 4.f, 9.f, 16.f, 25.f, 36.f}) {
    const FloatImage out = draw(flat, 30, fsaa);
    for (int y = 3; y < 12; ++y) {
      for (int x = 3; x < w - 3; ++x) {
        ASSERT_NEAR(out.at(x, y).x, 200 / 255.f, 1e-4) << "fsaa " << fsaa;
        ASSERT_NEAR(out.at(x, y).z, 40 / 255.f, 1e-4) << "fsaa " << fsaa;
      }
    }
  }
}

// The two title strings' rectangles: string 9 (12 characters) over string 2 (7), size 0.03.
double titleBound(Uv uv) {
  const double s = 0.03;
  const double top = boxDistance(uv.x - (-0.55 + s * 9), uv.y - 0.025, s * 12, s);
  const double bottom = boxDistance(uv.x - (-0.55 + s * 4), uv.y + 0.025, s * 7, s);
  return std::min(top, bottom);
}

// The title card over one channel value, for a pixel outside both rectangles, where the
// strings' distance is the rectangle distance plus half a size.
double titled(double v, Uv uv, double time, int h) {
  auto smooth = [](double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
  };
  const double sc = smooth(10, 11, time) * (1 - smooth(14, 15, time));
  const double d = 1.0 + (titleBound(uv) + 0.015 - 1.0) * sc;
  v = v * (1 - sm(d - 0.11, h));
  v = v + (1 - v) * sm(d, h);
  v = v + (1 - v) * sm(std::fabs(d - 0.109) - 0.002, h);
  return v;
}

TEST_F(HudPass, TitleCardStandsFromElevenToFourteenSecondsAndIsAbsentOutsideTenToFifteen) {
  const int w = 192, h = 108;
  const Picture a = randomPicture(w, h, 11);
  const Picture b = randomPicture(w, h, 12);
  for (float t : {0.f, 9.9f, 10.f, 10.5f, 10.9f, 11.f, 12.3456f, 14.f, 14.6f, 15.f, 15.5f, 19.9f, 20.f}) {
    const FloatImage outA = draw(a, t, 1);
    const FloatImage outB = draw(b, t, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Uv uv = uvOf(x, y, w, h);
        if (uv.y > 0.38) continue;
        if (titleBound(uv) > 0) {
          const Vec4 in = a.at(x, y);
          const Vec4 got = outA.at(x, y);
          ASSERT_NEAR(got.x, framed(titled(in.x, uv, t, h), uv, w, h), 1e-4) << "t " << t << " at " << x << "," << y;
          ASSERT_NEAR(got.z, framed(titled(in.z, uv, t, h), uv, w, h), 1e-4) << "t " << t << " at " << x << "," << y;
          ++outside;
        } else if (t >= 11.f && t <= 14.f) {
          // Inside the rectangles the card hides the picture: letters and card only.
          const Vec4 p = outA.at(x, y), q = outB.at(x, y);
          ASSERT_EQ(p.x, q.x) << "t " << t << " at " << x << "," << y;
          ASSERT_EQ(p.x, p.y);
          ASSERT_EQ(p.x, p.z);
          ++inside;
        } else if (t < 10.f || t >= 15.f) {
          ASSERT_NEAR(outA.at(x, y).x, a.at(x, y).x, 1e-5) << "t " << t;
        }
      }
    }
    EXPECT_GT(outside, 0);
    if (t >= 11.f && t <= 14.f) {
      EXPECT_GT(inside, 100);
    }
  }
}

TEST_F(HudPass, TitleCardShowsWhiteLettersOnBlack) {
  const int w = 640, h = 360;  // strokes three pixels wide
  const FloatImage out = draw(randomPicture(w, h, 5), 12.f, 1);
  int white = 0, black = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (titleBound(uvOf(x, y, w, h)) > 0) continue;
      white += out.at(x, y).x > 0.95f ? 1 : 0;
      black += out.at(x, y).x < 0.05f ? 1 : 0;
    }
  }
  EXPECT_GT(white, 300);
  EXPECT_GT(black, 2500);
}

TEST_F(HudPass, ClockAndCounterChangeOnlyInThePositionThatChanges) {
  const int w = 640, h = 360;
  const double a = static_cast<double>(w) / h;
  const Picture picture = randomPicture(w, h, 3);
  struct Case {
    float before, after;
    double anchorY;  // the clock's or the counter's row
    int position;    // the one position whose digit differs
  };
  const Case cases[] = {
      {12.3456f, 13.3456f, 0.4725, 4},  // 00:12 -> 00:13
      {12.3456f, 12.3466f, 0.45, 4},    // 345 -> 346
      {12.3456f, 12.4456f, 0.45, 2},    // 345 -> 445
  };
  for (const Case& c : cases) {
    const FloatImage before = draw(picture, c.before, 1);
    const FloatImage after = draw(picture, c.after, 1);
    // The glyph square of that position, with the antialiasing margin.
    const double cx = 0.43875 * a + (2.0 * c.position - 0.7) * 0.01;
    const double half = 2 * 0.007 + 2.0 / h;
    int changed = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Vec4 p = before.at(x, y), q = after.at(x, y);
        if (p.x == q.x && p.y == q.y && p.z == q.z) continue;
        const Uv uv = uvOf(x, y, w, h);
        ASSERT_LE(std::fabs(uv.x - cx), half) << "t " << c.after << " changed pixel " << x << "," << y;
        ASSERT_LE(std::fabs(uv.y - c.anchorY), half) << "t " << c.after << " changed pixel " << x << "," << y;
        ++changed;
      }
    }
    EXPECT_GT(changed, 3) << "t " << c.after;
  }
}

TEST_F(HudPass, FrameDarkensEveryEdge) {
  const int w = 320, h = 180;  // the frame is 0.9 pixels wide here
  const Picture picture = flatPicture(w, h, 255, 255, 255);
  const FloatImage out = draw(picture, 30, 1);
  int checked = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool ring = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
      if (!ring) continue;
      const Uv uv = uvOf(x, y, w, h);
      // In the band only the stretch between the two panels and their shadows holds
      // nothing but the frame.
      if (uv.y > 0.38 && !(uv.x > 0.25 && uv.x < 0.55)) continue;
      ASSERT_NEAR(out.at(x, y).x, framed(1.0, uv, w, h), 1e-5) << "pixel " << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 2 * (w + h));
  // The outermost pixels are the darkest of the picture.
  EXPECT_LT(out.at(0, 50).x, 0.5f);
  EXPECT_LT(out.at(w - 1, 50).x, 0.5f);
  EXPECT_LT(out.at(160, 0).x, 0.5f);
  EXPECT_LT(out.at(w / 2 + 40, h - 1).x, 0.5f);
}

}  // namespace
