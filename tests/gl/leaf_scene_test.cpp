// The Leaf scene: its beat clock, its height-field helpers and the pictures it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "embedded_shaders.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

constexpr double kSecondsPerBeat = 60.0 / 136.0;
constexpr int kWidth = 64;
constexpr int kHeight = 36;

// The scene unit with its entry renamed, so a probe can link against its functions.
std::string leafFunctions() {
  std::string text = embedded::passes_leaf;
  const std::string entry = "void main()";
  const size_t at = text.find(entry);
  EXPECT_NE(at, std::string::npos) << "the scene unit has no entry";
  if (at != std::string::npos) text.replace(at, entry.size(), "void leafEntry()");
  return text;
}

std::string probeOf(const std::string& declarations, const std::string& body) {
  return std::string("#version 130\n") + kProbePrelude + declarations +
         "\nvoid main() {\n vec4 a = probeInput(0), r = vec4(0.);\n" + body + "\n gl_FragColor = r;\n}\n";
}

FloatImage drawLeaf(double time) {
  ensureGlContext();
  static const GLuint program = linkTestProgram({embedded::passes_leaf});
  return drawProgramToFloat(program, kWidth, kHeight, [&] {
    glUniform1f(glGetUniformLocation(program, "iTime"), static_cast<float>(time));
    glUniform2f(glGetUniformLocation(program, "iResolution"), float(kWidth), float(kHeight));
  });
}

bool finite(const Vec4& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

float brightness(const Vec4& p) { return std::max({p.x, p.y, p.z}); }

TEST(LeafScene, BeatPulseAndBeatIndexFollowTheBeat) {
  struct Case {
    int beat;
    double fraction;  // of the beat
    float pulse;
  };
  const std::vector<Case> cases = {
      {0, 0.0, 0.f},   {0, 0.1, 0.f},   {0, 0.2, 0.f},   {0, 0.3, 0.5f},  {0, 0.4, 1.f},  {0, 0.5, 1.f},
      {0, 0.6, 1.f},   {0, 0.7, 0.5f},  {0, 0.8, 0.f},   {0, 0.95, 0.f},  {7, 0.4, 1.f},  {7, 0.45, 1.f},
      {7, 0.55, 1.f},  {7, 0.6, 1.f},   {7, 0.05, 0.f},  {7, 0.9, 0.f},   {31, 0.5, 1.f}, {63, 0.4, 1.f},
      {63, 0.6, 1.f},  {63, 0.15, 0.f}, {63, 0.85, 0.f}, {12, 0.3, 0.5f},
  };
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back({{static_cast<float>((c.beat + c.fraction) * kSecondsPerBeat), 0, 0, 0}});
  const std::string probe =
      probeOf("void beatclock(in float time, out float pulse, out float beats);", "beatclock(a.x, r.x, r.y);");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(out[i].x, cases[i].pulse, 1e-4f) << "beat " << cases[i].beat << " fraction " << cases[i].fraction;
    // The index is a whole number up to the rounding of the time arithmetic.
    EXPECT_NEAR(out[i].y, float(cases[i].beat), 1e-3f) << "beat " << cases[i].beat << " fraction " << cases[i].fraction;
  }
}

TEST(LeafScene, PulseIsZeroAtTheStartAndTheLastFramesLieInBeat63) {
  const std::vector<std::vector<Vec4>> rows = {{{0.f, 0, 0, 0}}, {{28.19f, 0, 0, 0}}, {{28.1999f, 0, 0, 0}}};
  const std::string probe =
      probeOf("void beatclock(in float time, out float pulse, out float beats);", "beatclock(a.x, r.x, r.y);");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  EXPECT_EQ(out[0].x, 0.f);
  EXPECT_EQ(out[0].y, 0.f);
  EXPECT_NEAR(out[1].y, 63.f, 1e-3f);
  EXPECT_NEAR(out[2].y, 63.f, 1e-3f);
}

TEST(LeafScene, PerBeatRandomValueHoldsWithinABeatAndChangesBetweenBeats) {
  // ra = rand(nbeats (1, 1)) at eleven points through each of three beats.
  const int beats[] = {0, 20, 62};
  std::vector<std::vector<Vec4>> rows;
  for (int beat : beats)
    for (int k = 0; k <= 10; ++k)
      rows.push_back({{static_cast<float>((beat + 0.01 + 0.098 * k) * kSecondsPerBeat), 0, 0, 0}});
  const std::string probe = probeOf(
      "void beatclock(in float time, out float pulse, out float beats); void rand(in vec2 x, out float n);",
      "float pulse, beats; beatclock(a.x, pulse, beats); rand(beats * vec2(1.), r.x);");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  for (int b = 0; b < 3; ++b) {
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(out[b * 11 + k].x, out[b * 11].x) << "beat " << beats[b] << " point " << k;
  }
  EXPECT_NE(out[0].x, out[11].x);
  EXPECT_NE(out[11].x, out[22].x);
}

TEST(LeafScene, ExtrusionMeasuresTheSlabFromOutsideOnly) {
  struct Case {
    float z, d2d, h, expected;
  };
  const std::vector<Case> cases = {
      {0.f, 1.f, 0.02f, 0.f},        // inside the slab
      {0.009f, 0.5f, 0.02f, 0.f},    // inside, near the top
      {0.05f, 1.f, 0.02f, 0.04f},    // above the slab
      {-0.05f, 1.f, 0.02f, 0.04f},   // below it: symmetric about z = 0
      {0.f, -0.03f, 0.02f, 0.03f},   // beside it
      {0.05f, -0.03f, 0.02f, 0.05f}, // off its edge: (0.03, 0.04)
      {0.01f, 0.2f, 0.f, 0.01f},     // a slab of height 0 is the plane
  };
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back({{c.z, c.d2d, c.h, 0}});
  const std::string probe = probeOf("void zextrude(in float z, in float d2d, in float h, out float d);",
                                    "zextrude(a.x, a.y, a.z, r.x);");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_NEAR(out[i].x, cases[i].expected, 1e-6f) << i;
}

TEST(LeafScene, OctaveNoiseIsTheNormalisedSumOfItsOctaves) {
  // The three octave sums of the scenes, each with the octave count its frequency bound gives.
  struct Case {
    float lowest, bound, gain;
    int octaves;
  };
  const std::vector<Case> cases = {{1.f, 100.f, 0.45f, 7}, {3.f, 5000.f, 0.25f, 11}, {2.f, 10000.f, 0.55f, 13}};
  const float points[][2] = {{0.137f, -0.42f}, {1.9f, 3.3f}, {-0.77f, 0.05f}};
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases)
    for (const auto& p : points) rows.push_back({{p[0], p[1], 0, 0}, {c.lowest, c.bound, c.gain, float(c.octaves)}});
  const std::string probe = probeOf(
      "void mfnoise(in vec2 x, in float d, in float b, in float e, out float n);"
      "void lfnoise(in vec2 t, out float n);",
      "vec4 p = probeInput(1);\n"
      " mfnoise(a.xy, p.x, p.y, p.z, r.x);\n"
      " float sum = 0., weights = 0., w = 1., f = p.x;\n"
      " for (int k = 0; k < int(p.w); ++k) { float v; lfnoise(f * a.xy, v); sum += w * v; weights += w; w *= p.z; f *= 2.; }\n"
      " r.y = sum / weights;");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].x, out[i].y, 1e-5f) << i;
    EXPECT_GE(out[i].x, -1.f);
    EXPECT_LT(out[i].x, 1.f);
  }
}

TEST(LeafScene, SharedLatticeNoiseIsEachPointsOwnNoise) {
  // The noise at a point and its neighbours a step along +x and +y, from one set of corner
  // hashes, is the noise of each point on its own: points inside a cell, near its far
  // edges (the neighbours cross into the next cells), on an edge, and steps of up to most
  // of a cell. The octave sums too, at the step the normal takes.
  const float points[][2] = {{0.137f, -0.42f}, {0.9995f, 2.9996f}, {-3.f, 7.f},
                             {-0.0002f, -0.0003f}, {41.73f, -12.999f}, {5.5f, 5.5f}};
  const float steps[] = {5e-4f, 0.1f, 0.49f, 0.9f};
  std::vector<std::vector<Vec4>> rows;
  for (const auto& p : points)
    for (float d : steps) rows.push_back({{p[0], p[1], d, 0}});
  const std::string probe = probeOf(
      "void lfnoise(in vec2 t, out float n);"
      "void lfnoise3(in vec2 t, in vec2 tx, in vec2 ty, out vec3 n);",
      "vec3 n3;\n"
      " lfnoise3(a.xy, a.xy + vec2(a.z, 0.), a.xy + vec2(0., a.z), n3);\n"
      " float n0, nx, ny;\n"
      " lfnoise(a.xy, n0); lfnoise(a.xy + vec2(a.z, 0.), nx); lfnoise(a.xy + vec2(0., a.z), ny);\n"
      " r = vec4(n3 - vec3(n0, nx, ny), abs(n0) + abs(nx) + abs(ny));");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].x, 0.f) << "row " << i;
    EXPECT_EQ(out[i].y, 0.f) << "row " << i;
    EXPECT_EQ(out[i].z, 0.f) << "row " << i;
    EXPECT_GT(out[i].w, 0.f) << "row " << i;  // the noise is not zero everywhere
  }

  const std::string sums = probeOf(
      "void mfnoise(in vec2 x, in float d, in float b, in float e, out float n);"
      "void mfnoise3(in vec2 x, in vec2 xx, in vec2 xy, in float d, in float b, in float e, out vec3 n);",
      "vec3 n3;\n"
      " mfnoise3(a.xy, a.xy + vec2(5e-4, 0.), a.xy + vec2(0., 5e-4), 1., 100., 0.45, n3);\n"
      " float n0, nx, ny;\n"
      " mfnoise(a.xy, 1., 100., 0.45, n0); mfnoise(a.xy + vec2(5e-4, 0.), 1., 100., 0.45, nx);\n"
      " mfnoise(a.xy + vec2(0., 5e-4), 1., 100., 0.45, ny);\n"
      " r.xyz = n3 - vec3(n0, nx, ny);");
  const std::vector<Vec4> summed = evaluateProbe({unit.c_str()}, sums, rows);
  for (size_t i = 0; i < summed.size(); ++i) {
    EXPECT_EQ(summed[i].x, 0.f) << "row " << i;
    EXPECT_EQ(summed[i].y, 0.f) << "row " << i;
    EXPECT_EQ(summed[i].z, 0.f) << "row " << i;
  }
}

TEST(LeafScene, SharedCellPointsGiveEachPointsOwnDistanceInsideOneCell) {
  // Where the point and its two neighbours lie in the same cell, the distances from the
  // shared nine cell points are those each point finds on its own.
  std::vector<std::vector<Vec4>> rows;
  for (int i = 0; i < 60; ++i) {
    const float x = -7.f + 0.23f * i, y = 3.1f - 0.17f * i;
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    if (fx > 0.98f || fy > 0.98f) continue;  // a neighbour would cross into the next cell
    rows.push_back({{x, y, 0.01f, 0}});
  }
  const std::string probe = probeOf(
      "void dsmoothvoronoi(in vec2 x, out float d, out vec2 ind);"
      "void dsmoothvoronoi3(in vec2 x, in vec2 xx, in vec2 xy, out vec3 d);",
      "vec3 d3;\n"
      " dsmoothvoronoi3(a.xy, a.xy + vec2(a.z, 0.), a.xy + vec2(0., a.z), d3);\n"
      " vec2 ind;\n"
      " dsmoothvoronoi(a.xy, r.x, ind); dsmoothvoronoi(a.xy + vec2(a.z, 0.), r.y, ind);\n"
      " dsmoothvoronoi(a.xy + vec2(0., a.z), r.z, ind);\n"
      " r.xyz -= d3; r.w = d3.x;");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  ASSERT_GT(out.size(), 40u);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].x, 0.f) << "row " << i;
    EXPECT_EQ(out[i].y, 0.f) << "row " << i;
    EXPECT_EQ(out[i].z, 0.f) << "row " << i;
    EXPECT_LE(out[i].w, 1.f) << "row " << i;
  }
}

TEST(LeafScene, CellBorderDistanceIsAtMostOneAndSmallOnBorders) {
  // Along a line through several cells the distance never exceeds 1, and it dips close to 0
  // where the nearest cell point changes (a border crossing).
  std::vector<std::vector<Vec4>> rows;
  for (int i = 0; i < 200; ++i) rows.push_back({{-2.f + 0.025f * i, 0.37f + 0.011f * i, 0, 0}});
  const std::string probe = probeOf("void dsmoothvoronoi(in vec2 x, out float d, out vec2 ind);",
                                    "dsmoothvoronoi(a.xy, r.x, r.yz);");
  const std::string unit = leafFunctions();
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows);
  int crossings = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_LE(out[i].x, 1.f) << i;
    EXPECT_GE(out[i].x, -0.2f / 6.f * 8.f) << i;
    // The cell point lies in one of the 3 x 3 cells around the argument.
    EXPECT_LE(std::abs(out[i].y - std::floor(rows[i][0].x)), 2.f) << i;
    if (i > 0 && (out[i].y != out[i - 1].y || out[i].z != out[i - 1].z)) {
      ++crossings;
      EXPECT_LT(std::min(out[i].x, out[i - 1].x), 0.05f) << "border crossing at " << i;
    }
  }
  EXPECT_GE(crossings, 3);
}

TEST(LeafScene, FramesAreFiniteOpaqueAndNotBlack) {
  for (double t : {0.0, 0.2, 5.0, 15.0, 27.0, 28.19}) {
    const FloatImage image = drawLeaf(t);
    int lit = 0;
    for (const Vec4& p : image.pixels) {
      ASSERT_TRUE(finite(p)) << "t = " << t;
      EXPECT_EQ(p.w, 1.f) << "t = " << t;
      EXPECT_GE(std::min({p.x, p.y, p.z}), 0.f) << "t = " << t;
      if (brightness(p) > 0.05f) ++lit;
    }
    EXPECT_GT(lit, kWidth * kHeight / 2) << "t = " << t;
  }
}

TEST(LeafScene, PictureIsMirrorSymmetricAboutTheVerticalCentreLine) {
  for (double t : {0.2, 5.0, 15.0, 27.0}) {
    const FloatImage image = drawLeaf(t);
    int close = 0, mirrored = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth / 2; ++x) {
        const Vec4 &a = image.at(x, y), &b = image.at(kWidth - 1 - x, y);
        const float d = std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
        ++mirrored;
        if (d < 0.01f) ++close;
      }
    }
    EXPECT_GE(close, mirrored * 99 / 100) << "t = " << t;
  }
}

TEST(LeafScene, FoldCountOrZoomChangesAtABeat) {
  // Just before and just after a beat the pulse is 0 and the field has scrolled by a few
  // thousandths; the per-beat fold, zoom and turn still give a different picture.
  const double beat = 11 * kSecondsPerBeat;
  const FloatImage before = drawLeaf(beat - 0.002), after = drawLeaf(beat + 0.002);
  const FloatImage within = drawLeaf(beat + 0.006);
  auto meanDifference = [](const FloatImage& a, const FloatImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
      sum += std::abs(a.pixels[i].x - b.pixels[i].x) + std::abs(a.pixels[i].y - b.pixels[i].y) +
             std::abs(a.pixels[i].z - b.pixels[i].z);
    return sum / a.pixels.size();
  };
  EXPECT_GT(meanDifference(before, after), 4 * meanDifference(after, within));
}

}  // namespace
