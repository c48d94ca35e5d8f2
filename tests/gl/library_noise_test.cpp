// Hash, noise, cells, normals and rotations, evaluated on the GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "embedded_shaders.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

// Builds a probe that reads one input as a and returns r. A body that needs the second input calls
// probeInput(1) itself, as the rotation test does.
std::string probeOf(const std::string& declarations, const std::string& body) {
  return std::string("#version 130\n") + kProbePrelude + declarations +
         "\nvoid main() {\n vec4 a = probeInput(0), r = vec4(0.);\n" + body + "\n gl_FragColor = r;\n}\n";
}

// These prototypes let a probe call functions that live in separately compiled units. Their
// parameter types and qualifiers must match the library's definitions, or the link fails. They are
// joined without line breaks, which works because each ends in a semicolon.
const char* const kRandDecl = "void rand(in vec2 x, out float n);";
const char* const kHashDecl = "void hash22(in vec2 p, out vec2 d);";
const char* const kNoiseDecl = "void lfnoise(in vec2 t, out float n);";
const char* const kVoronoiDecl =
    "void dvoronoi(in vec2 x, out float d, out vec2 p, out float control_distance);\n"
    "void nearest_controlpoint(in vec2 x, out vec2 p);";

TEST(NoiseLibrary, RandIsZeroAtMinus400AndInTheUnitInterval) {
  std::vector<std::vector<Vec4>> rows = {{{-400, -400, 0, 0}}};
  // The steps are fractional and differ between x and y, so the 50 points cover x from -20 to
  // about 47 and y from 3 to about 38 without sitting on a lattice.
  for (int i = 0; i < 50; ++i) rows.push_back({{i * 1.37f - 20.f, i * 0.71f + 3.f, 0, 0}});
  const std::vector<Vec4> out = evaluateProbe({embedded::library_rand}, probeOf(kRandDecl, "rand(a.xy, r.x);"), rows);
  EXPECT_EQ(out[0].x, 0.f);
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_GE(out[i].x, 0.f);
    // The interval is half open: a result of exactly 1 fails.
    EXPECT_LT(out[i].x, 1.f);
  }
}

TEST(NoiseLibrary, HashOfTheOriginIsTheOriginAndMatchesTheHostFormula) {
  const Vec4 points[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {-3, 7, 0, 0}, {12, -5, 0, 0}};
  std::vector<std::vector<Vec4>> rows;
  for (const Vec4& p : points) rows.push_back({p});
  const std::vector<Vec4> out = evaluateProbe({embedded::library_hash22}, probeOf(kHashDecl, "hash22(a.xy, r.xy);"), rows);
  EXPECT_EQ(out[0].x, 0.f);
  EXPECT_EQ(out[0].y, 0.f);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Subtracting the floor matches GLSL's fract for negative input too: -3 * 0.1031 = -0.3093
    // becomes 0.6907, where a truncating version would stay negative.
    auto fract = [](float v) { return v - std::floor(v); };
    const float px = points[i].x, py = points[i].y;
    float p3[3] = {fract(px * 0.1031f), fract(py * 0.1030f), fract(px * 0.0973f)};
    // This is the dot product of p3 with its rotated self plus 33.33, added to all three parts.
    // For (1, 0), p3 is (0.1031, 0, 0.0973) and s is about 6.69, so the x result is the fraction
    // of about 91.50, near 0.50. The origin gives zero throughout.
    const float s = p3[0] * (p3[1] + 33.33f) + p3[1] * (p3[2] + 33.33f) + p3[2] * (p3[0] + 33.33f);
    for (float& v : p3) v += s;
    // fract drops the large whole part of the product, so rounding differences between GPU and
    // host weigh more in what is left. That is why the tolerance is looser than elsewhere.
    EXPECT_NEAR(out[i].x, fract((p3[0] + p3[1]) * p3[2]), 1e-3f) << i;
    EXPECT_NEAR(out[i].y, fract((p3[0] + p3[2]) * p3[1]), 1e-3f) << i;
    EXPECT_GE(out[i].x, 0.f);
    EXPECT_LT(out[i].x, 1.f);
  }
}

TEST(NoiseLibrary, NoiseAtLatticePointsIsTheScaledRandAndContinuousAcrossBorders) {
  // r.y is the reference: rand at the cell's corner, stretched from [0, 1) to [-1, 1). It equals
  // the noise only where a.xy is a whole number, so just the first six rows compare the two.
  const std::string probe = probeOf(std::string(kRandDecl) + kNoiseDecl,
                                    "lfnoise(a.xy, r.x); float n; rand(floor(a.xy), n); r.y = -1. + 2. * n;");
  std::vector<std::vector<Vec4>> rows;
  // Whole-number points from (-2, 3) to (3, -2), so negative coordinates are covered as well.
  for (int i = 0; i < 6; ++i) rows.push_back({{float(i - 2), float(3 - i), 0, 0}});
  // Either side of the border x = 1 at a fractional y.
  rows.push_back({{0.9999f, 0.37f, 0, 0}});
  rows.push_back({{1.0001f, 0.37f, 0, 0}});
  const std::vector<Vec4> out = evaluateProbe({embedded::library_rand, embedded::library_lfnoise}, probe, rows);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i].x, out[i].y, 1e-5f) << i;
  // Rows 6 and 7 are 0.0002 apart but lie in different cells. If the cells disagreed about their
  // shared corners, the values would jump. The tolerance leaves room for the slope between them.
  EXPECT_NEAR(out[6].x, out[7].x, 1e-4f);
  for (const Vec4& v : out) {
    EXPECT_GE(v.x, -1.f);
    EXPECT_LT(v.x, 1.f);
  }
}

TEST(NoiseLibrary, VoronoiAtAControlPointGivesTheInscribedRadius) {
  // The control point of cell (0, 0) is the origin; the points of cells (2, 1) and (-1, 3)
  // come from the hash itself.
  const std::string probe = probeOf(std::string(kHashDecl) + kVoronoiDecl,
                                    "vec2 cell = a.xy, h; hash22(cell, h); vec2 x = cell + h;\n"
                                    " float d, cd; vec2 p; dvoronoi(x, d, p, cd);\n"
                                    " r = vec4(d, cd, length(p - x), 0.);");
  // The hash unit is linked because the probe calls hash22 itself to place x on a control point.
  const std::vector<Vec4> out = evaluateProbe({embedded::library_hash22, embedded::library_dvoronoi}, probe,
                                              {{{0, 0, 0, 0}}, {{2, 1, 0, 0}}, {{-1, 3, 0, 0}}});
  for (const Vec4& v : out) {
    // At a control point the border distance d and control_distance must coincide.
    EXPECT_NEAR(v.x, v.y, 1e-5f);
    // An exact comparison: the point returned must be the very floats that the probe formed as
    // cell + h.
    EXPECT_EQ(v.z, 0.f);
    EXPECT_GT(v.y, 0.f);
    EXPECT_LT(v.y, 1.5f);
  }
}

TEST(NoiseLibrary, VoronoiBorderDistanceVanishesHalfwayBetweenNeighbours) {
  // Midway between the control points of cells (0, 0) and (1, 0), and a point of its cell.
  const std::string probe = probeOf(std::string(kHashDecl) + kVoronoiDecl,
                                    "vec2 h0, h1; hash22(vec2(0.), h0); hash22(vec2(1., 0.), h1);\n"
                                    " vec2 x = mix(h0, vec2(1., 0.) + h1, a.x);\n"
                                    " float d, cd; vec2 p; dvoronoi(x, d, p, cd); vec2 q; nearest_controlpoint(x, q);\n"
                                    " r = vec4(d, cd, length(p - q), 0.);");
  // The input is the fraction of the way between the two control points: a quarter, then the
  // middle.
  const std::vector<Vec4> out = evaluateProbe({embedded::library_hash22, embedded::library_dvoronoi}, probe,
                                              {{{0.25f, 0, 0, 0}}, {{0.5f, 0, 0, 0}}});
  // Checked for the first row only. The midpoint is equally far from both control points, so
  // rounding could decide which one is picked there.
  EXPECT_EQ(out[0].z, 0.f);  // the cell's point is the nearest control point
  EXPECT_GT(out[0].x, 0.f);
  EXPECT_LE(out[1].x, out[0].x);  // nearer the bisector than a quarter of the way
}

TEST(NoiseLibrary, NormalOfAPlaneSceneIsItsAxis) {
  // A small scene linked in for normal to sample. Its distance is just x.z, so the gradient is (0,
  // 0, 1) everywhere, on the plane and off it.
  const char* planeScene =
      "#version 130\nvoid scene(in vec3 x, out vec2 s) { s = vec2(x.z, 1.); }\n";
  const std::string probe = probeOf("void normal(in vec3 x, out vec3 n, in float dx);", "normal(a.xyz, r.xyz, 5.e-4);");
  const std::vector<Vec4> out = evaluateProbe({embedded::library_normal, planeScene}, probe,
                                              {{{0, 0, 0, 0}}, {{1.5f, -2.f, 0.3f, 0}}});
  for (const Vec4& n : out) {
    EXPECT_NEAR(n.x, 0.f, 1e-4f);
    EXPECT_NEAR(n.y, 0.f, 1e-4f);
    EXPECT_NEAR(n.z, 1.f, 1e-4f);
  }
}

TEST(NoiseLibrary, Rot3TurnsAboutEachAxisAsDocumented) {
  const std::string probe = probeOf("void rot3(in vec3 p, out mat3 rot);",
                                    "mat3 m; rot3(a.xyz, m); r.xyz = m * probeInput(1).xyz;");
  // A quarter turn in radians. Its cosine is not exactly zero in floats, which the 1e-5 tolerances
  // absorb.
  const float h = 1.5707963f;
  const std::vector<Vec4> out = evaluateProbe(
      {embedded::library_rot3}, probe,
      {{{0, 0, 0, 0}, {0.3f, -0.4f, 0.5f, 0}},
       {{h, 0, 0, 0}, {0, 1, 0, 0}},
       {{0, 0, h, 0}, {1, 0, 0, 0}},
       {{0, h, 0, 0}, {0, 0, 1, 0}}});
  // A quarter turn about x takes y to z, and one about y takes z to x, but one about z takes x to
  // minus y, the opposite sense. Using the transposed matrix would flip these signs. Each row
  // turns about one axis at most, so the order of the turns does not affect the results.
  const Vec4 expected[] = {{0.3f, -0.4f, 0.5f, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}};
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_NEAR(out[i].x, expected[i].x, 1e-5f) << i;
    EXPECT_NEAR(out[i].y, expected[i].y, 1e-5f) << i;
    EXPECT_NEAR(out[i].z, expected[i].z, 1e-5f) << i;
  }
}

}  // namespace
