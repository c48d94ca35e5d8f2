// The loading screen drawn on the GPU: the grey and coloured parts of the star by progress,
// the wedge brightness, the outline, the inner line and the centre dot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "embedded_shaders.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The star's distance-like value (positive inside) for the loading screen's star: eight
// points at radius 0.5, inner corners at 0.39 on the axes and diagonals.
double starDistance(double x, double y) {
  const double n = 8.0, inner = 0.39, outer = 0.5;
  const double d = kPi / n;
  const double r = std::hypot(x, y);
  const double p0 = std::acos(std::clamp(x / r, -1.0, 1.0));
  const double k = std::floor(p0 / d);
  const double p = p0 - k * d;
  const bool odd = std::fmod(k, 2.0) != 0.0;
  const double ax = odd ? outer : inner, ay = odd ? inner : outer;
  const double ex = ay * std::cos(d) - ax, ey = ay * std::sin(d);
  const double nx = -ey, ny = ex;
  return ((r * std::cos(p) - ax) * nx + r * std::sin(p) * ny) / std::hypot(nx, ny);
}

struct Rgb {
  double r, g, b;
};

Rgb palette(double scale) {
  static const Rgb colours[8] = {{0.88, 0.01, 0.42}, {0.36, 0.04, 0.47}, {0.41, 0.26, 0.91},
                                 {0.18, 0.82, 0.82}, {0.37, 0.95, 0.18}, {0.79, 0.84, 0.06},
                                 {0.89, 0.64, 0.04}, {0.93, 0.35, 0.02}};
  scale -= std::floor(scale);
  const double k = std::floor(8.0 * scale);
  const double f = 8.0 * scale - k;
  const Rgb& a = colours[static_cast<int>(k) % 8];
  const Rgb& b = colours[(static_cast<int>(k) + 1) % 8];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

double distance(const Vec4& v, const Rgb& c) {
  return std::max({std::fabs(v.x - c.r), std::fabs(v.y - c.g), std::fabs(v.z - c.b)});
}

double spread(const Vec4& v) {
  return std::max({v.x, v.y, v.z}) - std::min({v.x, v.y, v.z});
}

// One drawn loading screen and the geometry of each pixel centre.
struct Screen {
  FloatImage image;
  int w = 0, h = 0;
  double u(int x) const { return (x + 0.5 - 0.5 * w) / h; }
  double v(int y) const { return (y + 0.5 - 0.5 * h) / h; }
  // Calls f(pixel, star distance, direction, radius) for every pixel centre off the exact
  // centre.
  void forEach(const std::function<void(const Vec4&, double, double, double)>& f) const {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (u(x) == 0.0 && v(y) == 0.0) continue;
        f(image.at(x, y), starDistance(u(x), v(y)), std::atan2(v(y), u(x)),
          std::hypot(u(x), v(y)));
      }
    }
  }
};

Screen drawLoadingScreenAt(float progress, int w, int h) {
  ensureGlContext();
  const GLuint program = linkTestProgram({embedded::passes_loading_screen});
  Screen screen;
  screen.w = w;
  screen.h = h;
  screen.image = drawProgramToFloat(program, w, h, [&] {
    glUniform1f(glGetUniformLocation(program, "iProgress"), progress);
    glUniform2f(glGetUniformLocation(program, "iResolution"), static_cast<float>(w),
                static_cast<float>(h));
  });
  return screen;
}

// True when the direction lies within `margin` of a wedge border (multiples of pi/8).
bool nearWedgeBorder(double phi, double margin) {
  const double step = kPi / 8.0;
  const double m = phi - step * std::floor(phi / step);
  return m < margin || step - m < margin;
}

// Inside the filled star, away from the lines and the dot: grey where the sweep has not
// reached, the wedge colour where it has, per the progress.
void expectFillBySweep(const Screen& screen, float progress, int* greyCount, int* colourCount) {
  int mismatchCount = 0;
  int* mismatches = &mismatchCount;
  const double sweep = 2.0 * kPi * progress;
  screen.forEach([&](const Vec4& p, double d, double phi, double r) {
    if (r < 0.01 + 2.0 / screen.h) return;  // the centre dot
    // Away from the fill's edge and the inner line's glow, which reaches 18 px inward.
    if (d < 0.05 + 18.0 / screen.h + 0.01) return;
    if (nearWedgeBorder(phi, 0.01)) return;        // pixel centres next to a wedge border
    const Rgb direction = palette((phi + kPi) / (2.0 * kPi));
    const double k = std::floor(phi / (kPi / 8.0));
    const double brightness = std::fmod(std::fabs(k), 2.0) == 1.0 ? 0.5 : 1.0;
    const Rgb wedge = {direction.r * brightness, direction.g * brightness, direction.b * brightness};
    if (kPi + phi > sweep + 0.06) {
      const double g = std::sqrt(wedge.r * wedge.r + wedge.g * wedge.g + wedge.b * wedge.b) /
                       std::sqrt(3.0);
      if (distance(p, {g, g, g}) > 4e-3 && ++*mismatches < 5) {
        ADD_FAILURE() << "not grey at phi " << phi << " d " << d;
      }
      ++*greyCount;
    } else if (kPi + phi < sweep - 0.06) {
      if ((distance(p, wedge) > 4e-3 || spread(p) < 0.1) && ++*mismatches < 5) {
        ADD_FAILURE() << "not the wedge colour at phi " << phi << " d " << d;
      }
      ++*colourCount;
    }
  });
  EXPECT_EQ(mismatchCount, 0);
}

TEST(LoadingScreen, AtProgressZeroTheStarIsGreyButTheSliverBelowLeft) {
  const Screen screen = drawLoadingScreenAt(0.0f, 320, 300);
  int grey = 0, colour = 0;
  expectFillBySweep(screen, 0.0f, &grey, &colour);
  EXPECT_GT(grey, 20000);
  EXPECT_EQ(colour, 0);
  // Just below the leftward direction, within 0.05 rad, some colour remains.
  int partly = 0;
  screen.forEach([&](const Vec4& p, double d, double phi, double) {
    if (d > 0.07 && phi < 0 && kPi + phi < 0.03) {
      EXPECT_GT(spread(p), 0.02) << phi;
      ++partly;
    }
  });
  EXPECT_GT(partly, 5);
}

TEST(LoadingScreen, AtThreeQuartersOnlyTheUpperLeftQuarterIsGrey) {
  const Screen screen = drawLoadingScreenAt(0.75f, 320, 300);
  int grey = 0, colour = 0;
  expectFillBySweep(screen, 0.75f, &grey, &colour);
  EXPECT_GT(grey, 5000);
  EXPECT_GT(colour, 3 * grey);
  // The grey pixels are exactly those of the upper-left quarter (checked above by angle);
  // the coloured part includes straight down and the rightward direction.
  const Vec4& down = screen.image.at(160, 100);
  const Vec4& right = screen.image.at(220, 150);
  const Vec4& upperLeft = screen.image.at(110, 200);
  EXPECT_GT(spread(down), 0.1);
  EXPECT_GT(spread(right), 0.1);
  EXPECT_LT(spread(upperLeft), 1e-3);
}

TEST(LoadingScreen, HalfwayTheSweepReachesTheRightwardDirection) {
  const Screen screen = drawLoadingScreenAt(0.5f, 320, 300);
  int grey = 0, colour = 0;
  expectFillBySweep(screen, 0.5f, &grey, &colour);
  EXPECT_GT(grey, 10000);
  EXPECT_GT(colour, 10000);
  EXPECT_GT(spread(screen.image.at(160, 90)), 0.1);   // below the centre: coloured
  EXPECT_LT(spread(screen.image.at(160, 210)), 1e-3);  // above: grey
}

// The lines are thinner than a pixel at small sizes, so these checks use a tall frame.
TEST(LoadingScreen, OutlineInnerLineAndCentreDotAtEveryProgress) {
  const Rgb green = {0.37, 0.95, 0.18};
  const Rgb blue = palette(0.3);
  for (const float progress : {0.0f, 0.25f, 0.75f}) {
    SCOPED_TRACE(progress);
    const Screen screen = drawLoadingScreenAt(progress, 800, 780);
    int outline = 0, inner = 0, outside = 0;
    screen.forEach([&](const Vec4& p, double d, double, double) {
      if (std::fabs(d) < 2e-4) {
        EXPECT_LT(distance(p, green), 0.1);
        ++outline;
      } else if (std::fabs(d - 0.045) < 2e-4) {
        EXPECT_LT(distance(p, blue), 0.1);
        ++inner;
      } else if (d < -0.1) {
        EXPECT_LT(std::max({p.x, p.y, p.z}), 1e-6);  // black outside the star and its glow
        ++outside;
      }
    });
    EXPECT_GT(outline, 200);
    EXPECT_GT(inner, 200);
    EXPECT_GT(outside, 10000);
    int dot = 0;
    for (int y = 380; y < 400; ++y) {
      for (int x = 390; x < 410; ++x) {  // fully inside the dot of radius 0.01
        if (std::hypot(screen.u(x), screen.v(y)) > 0.01 - 1.5 / screen.h) continue;
        ++dot;
        const Vec4& p = screen.image.at(x, y);
        EXPECT_LT(std::max({p.x, p.y, p.z}), 1e-6) << x << "," << y;
      }
    }
    EXPECT_GT(dot, 100);
  }
}

// An odd-sized frame has a pixel centre on the star's centre, where no direction exists.
TEST(LoadingScreen, ExactCentrePixelIsBlack) {
  for (const float progress : {0.0f, 0.4f, 0.75f}) {
    const Screen screen = drawLoadingScreenAt(progress, 201, 161);
    const Vec4& centre = screen.image.at(100, 80);
    EXPECT_EQ(centre.x, 0.0f) << progress;
    EXPECT_EQ(centre.y, 0.0f) << progress;
    EXPECT_EQ(centre.z, 0.0f) << progress;
    EXPECT_EQ(centre.w, 1.0f) << progress;
  }
}

TEST(LoadingScreen, StarCornersAndPointsSitAtTheirRadii) {
  // Along the rightward axis the edge lies at 0.39, along pi/8 at 0.5: the outline's
  // green is brightest there.
  const Screen screen = drawLoadingScreenAt(0.3f, 800, 780);
  auto greenAt = [&](double r, double phi) {
    const int x = static_cast<int>(std::floor(400 + r * std::cos(phi) * 780));
    const int y = static_cast<int>(std::floor(390 + r * std::sin(phi) * 780));
    return screen.image.at(x, y).y;
  };
  EXPECT_GT(greenAt(0.39, 0.0), 0.8);
  EXPECT_GT(greenAt(0.5, kPi / 8.0), 0.5);
  EXPECT_LT(greenAt(0.45, 0.0), 0.1);  // beyond the corner: black
}

}  // namespace
