// The Vortex scene: the logo outline's signed distance and the pictures it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "embedded_shaders.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

struct Point {
  double x, y;
};

// The logo outline as closed contours of vertices (each vertex joined to the next, the last
// back to the first), independent of the table the shader holds.
const std::vector<std::vector<Point>>& outlineContours() {
  static const std::vector<std::vector<Point>> contours = {
      // The frame's outer edge.
      {{-0.500, -0.145}, {-0.500, 0.145}, {0.500, 0.145}, {0.500, -0.145}},
      // The frame's inner edge with the letters v, r, t and x.
      {{0.471, -0.107},  {0.471, 0.028},   {0.390, 0.028},   {0.435, -0.028},  {0.435, -0.085},
       {0.390, -0.085},  {0.390, -0.028},  {0.341, -0.028},  {0.341, -0.085},  {0.293, -0.085},
       {0.293, -0.028},  {0.341, -0.028},  {0.293, 0.028},   {0.293, 0.086},   {0.341, 0.086},
       {0.341, 0.028},   {0.390, 0.028},   {0.390, 0.086},   {0.471, 0.086},   {0.471, 0.110},
       {0.055, 0.110},   {0.055, 0.086},   {0.103, 0.086},   {0.103, 0.028},   {0.055, 0.028},
       {0.055, -0.028},  {0.103, -0.028},  {0.103, -0.085},  {0.055, -0.085},  {0.007, -0.028},
       {0.007, 0.110},   {-0.469, 0.110},  {-0.469, 0.086},  {-0.399, 0.086},  {-0.399, -0.028},
       {-0.350, -0.028}, {-0.350, 0.086},  {-0.302, 0.086},  {-0.302, -0.028}, {-0.350, -0.085},
       {-0.399, -0.085}, {-0.447, -0.028}, {-0.447, 0.028},  {-0.469, 0.028},  {-0.469, -0.107},
       {-0.112, -0.107}, {-0.112, 0.086},  {-0.016, 0.086},  {-0.016, 0.028},  {-0.065, 0.028},
       {-0.065, -0.107}},
      // The letter o.
      {{-0.279, 0.028}, {-0.232, 0.086}, {-0.136, 0.086}, {-0.136, -0.028}, {-0.184, -0.085}, {-0.279, -0.085}},
      // The hole of the o.
      {{-0.184, 0.028}, {-0.232, 0.028}, {-0.232, -0.028}, {-0.184, -0.028}},
      // The letter e (one vertex twice: a segment of zero length).
      {{0.126, -0.085}, {0.126, 0.028}, {0.172, 0.086}, {0.268, 0.086}, {0.268, 0.028}, {0.224, -0.028},
       {0.224, -0.028}, {0.224, 0.028}, {0.172, 0.028}, {0.172, -0.028}, {0.268, -0.028}, {0.268, -0.085}},
  };
  return contours;
}

// Reference signed distance: the distance to the nearest outline segment, negated where a
// point is inside under the even-odd rule (a true point-in-polygon test).
double referenceDistance(Point p) {
  double best = 1e9;
  bool inside = false;
  for (const auto& contour : outlineContours()) {
    for (size_t i = 0; i < contour.size(); ++i) {
      const Point a = contour[i], b = contour[(i + 1) % contour.size()];
      const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
      const double h = len2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(p.x - a.x - h * ex, p.y - a.y - h * ey));
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * ex) inside = !inside;
    }
  }
  return inside ? -best : best;
}

// True when x lies within `margin` of a vertex abscissa, where a vertical ray passes through
// a vertex and the crossing count of a single-precision evaluation is not decided.
bool nearVertexColumn(double x, double margin) {
  for (const auto& contour : outlineContours())
    for (const Point& v : contour)
      if (std::abs(x - v.x) < margin) return true;
  return false;
}

// The scene unit with its entry renamed, so a probe can call its functions.
std::string vortexFunctions() {
  std::string text = embedded::passes_vortex;
  const std::string versionLine = "#version 130";
  const size_t version = text.find(versionLine);
  if (version != std::string::npos) text.erase(version, versionLine.size());
  const size_t entry = text.find("void main()");
  if (entry != std::string::npos) text.replace(entry, 11, "void vortexEntry()");
  return text;
}

std::vector<float> evaluateDvortex(const std::vector<Point>& points) {
  const std::string probe = std::string("#version 130\n") + kProbePrelude + vortexFunctions() +
                            "\nvoid main() {\n float d; dvortex(probeInput(0).xy, d);\n"
                            " gl_FragColor = vec4(d, 0., 0., 1.);\n}\n";
  std::vector<std::vector<Vec4>> rows;
  for (const Point& p : points) rows.push_back({{float(p.x), float(p.y), 0, 0}});
  const std::vector<Vec4> out = evaluateProbe({}, probe, rows);
  std::vector<float> d;
  for (const Vec4& v : out) d.push_back(v.x);
  return d;
}

// The scene unit writing its colour before the final clamp, so that a NaN or an infinity
// cannot hide behind it; empty if the clamp is not where it is expected.
std::string vortexUnclamped() {
  std::string text = embedded::passes_vortex;
  const std::string clamped = "fragColor = vec4(clamp(col, 0., 1.), 1.);";
  const size_t at = text.find(clamped);
  if (at == std::string::npos) return {};
  return text.replace(at, clamped.size(), "fragColor = vec4(col, 1.);");
}

FloatImage drawVortex(float iTime, int w, int h, const char* source = embedded::passes_vortex) {
  const GLuint program = linkTestProgram({source});
  return drawProgramToFloat(program, w, h, [&] {
    glUniform1f(glGetUniformLocation(program, "iTime"), iTime);
    glUniform2f(glGetUniformLocation(program, "iResolution"), float(w), float(h));
  });
}

class VortexScene : public ::testing::Test {
 protected:
  void SetUp() override { ensureGlContext(); }
};

TEST_F(VortexScene, OutlineIsNegativeInsideTheLettersAndPositiveInTheHoleOfTheO) {
  struct Case {
    const char* where;
    double x, y;
    double distance;  // signed distance to the nearest outline segment
  };
  const Case cases[] = {
      {"frame band, top", 0.0013, 0.1280, -0.0170},
      {"frame band, bottom", 0.2013, -0.1270, -0.0180},
      {"frame band, left", -0.4853, 0.0007, -0.0147},
      {"frame band, right", 0.4853, -0.0507, -0.0143},
      {"letter v, left arm", -0.4233, 0.0307, -0.023853},
      {"letter v, right arm", -0.3263, 0.0307, -0.0237},
      {"letter v, foot", -0.3753, -0.0607, -0.0243},
      {"letter o, left", -0.2593, -0.0507, -0.0197},
      {"letter o, top", -0.1853, 0.0557, -0.0277},
      {"letter r", -0.0887, -0.0507, -0.0233},
      {"letter t", 0.0313, 0.0507, -0.0243},
      {"letter e, stem", 0.1487, -0.0507, -0.0227},
      {"letter e, bar", 0.2213, 0.0557, -0.0277},
      {"letter x, upper left arm", 0.3163, 0.0557, -0.0233},
      {"letter x, lower left leg", 0.3163, -0.0607, -0.0233},
      {"letter x, lower right leg", 0.4123, -0.0607, -0.0223},
      {"hole of the o", -0.2081, 0.0007, 0.0239},
      {"hole of the o, near its corner", -0.1893, -0.0207, 0.0053},
      {"gap between v and o", -0.2887, -0.0707, 0.0097},
      {"counter of the e", 0.1987, 0.0007, 0.0253},
      {"between the legs of x", 0.3653, -0.0607, 0.0243},
      {"outside the frame, right", 0.6013, 0.0007, 0.1013},
      {"outside the frame, above", 0.1013, 0.2507, 0.1057},
      {"far away: the distance is capped at 1", 3.0, 2.0, 1.0},
  };
  std::vector<Point> points;
  for (const Case& c : cases) points.push_back({c.x, c.y});
  const std::vector<float> d = evaluateDvortex(points);
  ASSERT_EQ(d.size(), points.size());
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_NEAR(d[i], cases[i].distance, 2e-4) << cases[i].where;
    EXPECT_EQ(d[i] < 0, cases[i].distance < 0) << cases[i].where;
  }
}

TEST_F(VortexScene, OutlineTableMatchesTheContoursOverTheWholeLogo) {
  // A grid over the frame and a margin around it, against an independent even-odd test.
  std::vector<Point> points;
  for (int i = 0; i <= 120; ++i) {
    for (int j = 0; j <= 40; ++j) {
      const Point p{-0.6 + 0.01 * i + 0.00137, -0.2 + 0.01 * j + 0.00071};
      if (!nearVertexColumn(p.x, 1e-4)) points.push_back(p);
    }
  }
  const std::vector<float> d = evaluateDvortex(points);
  ASSERT_EQ(d.size(), points.size());
  int inside = 0, mismatches = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    const double expected = referenceDistance(points[i]);
    if (std::abs(expected) > 1e-4 && (d[i] < 0) != (expected < 0)) {
      if (++mismatches <= 10) ADD_FAILURE() << "sign differs at (" << points[i].x << ", " << points[i].y << ")";
    }
    EXPECT_NEAR(std::abs(d[i]), std::abs(expected), 1e-4) << points[i].x << ", " << points[i].y;
    if (expected < 0) ++inside;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(inside, 500);  // the grid does reach into the letters and the frame
}

TEST_F(VortexScene, NoPixelIsNaNAtAnyStage) {
  // Times across the switches: polar repetition, sectors, tiling, twelve layers, the layer
  // turn, the per-beat magnification, and the last frame of the scene.
  const float times[] = {0.f, 1.1f, 3.3f, 4.2f, 5.6f, 7.3f, 9.1f, 10.8f, 15.f, 17.9f, 30.f, 41.79f};
  const std::string unclamped = vortexUnclamped();
  ASSERT_FALSE(unclamped.empty()) << "the scene no longer ends with the expected clamp";
  for (float t : times) {
    // The colour before the clamp is finite everywhere ...
    const FloatImage raw = drawVortex(t, 64, 36, unclamped.c_str());
    int nonFinite = 0;
    for (const Vec4& p : raw.pixels)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.w)) ++nonFinite;
    EXPECT_EQ(nonFinite, 0) << "iTime " << t;
    // ... and the written colour lies in [0, 1] with alpha 1.
    const FloatImage image = drawVortex(t, 64, 36);
    for (const Vec4& p : image.pixels) {
      EXPECT_EQ(p.w, 1.f);
      EXPECT_GE(std::min({p.x, p.y, p.z}), 0.f);
      EXPECT_LE(std::max({p.x, p.y, p.z}), 1.f);
    }
  }
}

TEST_F(VortexScene, AtTimeZeroOnlyTheLogoItsOutlineAndTheRingAreDrawn) {
  // At iTime 0 one layer is drawn, unturned and without polar repetition: screen point uv
  // maps to the logo point 1.1 (1 + size) (uv + (0, 0.1) - 0.04 dx + drift). The drift, the
  // layer offset dx and the zoom come from the library's noise, evaluated here on the GPU.
  const std::string probe = std::string("#version 130\n") + kProbePrelude +
                            "void rand(in vec2 x, out float n);\nvoid lfnoise(in vec2 t, out float n);\n"
                            "void main() {\n vec4 r; float t = probeInput(0).x;\n"
                            " lfnoise(vec2(t + 1337.), r.x); lfnoise(vec2(t + 2337.), r.y);\n"
                            " lfnoise(vec2(t - 5348.), r.z); lfnoise(vec2(t + 1337.), r.w);\n"
                            " float size; rand(vec2(t + 3337.), size);\n"
                            " gl_FragColor = probeRow() == 0 ? r : vec4(size);\n}\n";
  // The time comes in as an input, so the noise is computed as the scene computes it rather
  // than folded by the compiler.
  const std::vector<Vec4> noise =
      evaluateProbe({embedded::library_rand, embedded::library_lfnoise}, probe, {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}});
  ASSERT_EQ(noise.size(), 2u);
  const double driftX = 0.2 * noise[0].x, driftY = 0.2 * noise[0].y;
  const double dxX = noise[0].z, dxY = noise[0].w;
  const double zoom = 1.1 * (1.0 + noise[1].x);

  const int w = 64, h = 36;
  const FloatImage image = drawVortex(0.f, w, h);
  const double edge = 1.5 / h + 0.01;  // soft edge plus a margin
  int outsideCount = 0, insideCount = 0, insideColoured = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double ux = (x + 0.5 - 0.5 * w) / h, uy = (y + 0.5 - 0.5 * h) / h;
      const Point p{zoom * (ux - 0.04 * dxX + driftX), zoom * (uy + 0.1 - 0.04 * dxY + driftY)};
      const double d = referenceDistance(p);
      const double radius = std::hypot(p.x, p.y);
      const Vec4& c = image.at(x, y);
      const float brightest = std::max({c.x, c.y, c.z});
      const bool clearOfOutlines = d > 0.011 + edge && std::abs(radius - 0.55) > 0.003 + edge;
      if (clearOfOutlines && radius > edge) {
        ++outsideCount;
        EXPECT_EQ(brightest, 0.f) << "pixel " << x << ", " << y << " lies away from the logo";
      } else if (d < -0.01) {  // more than half covered by the fill
        ++insideCount;
        if (brightest > 0.02f) ++insideColoured;
      }
    }
  }
  EXPECT_GT(outsideCount, w * h / 4);
  EXPECT_GT(insideCount, 10);
  EXPECT_GT(insideColoured, insideCount * 3 / 4);
}

}  // namespace
