// The Fractal scene: its complex helpers, the two guarded cases of the fold and the traps,
// and the pictures it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "embedded_shaders.h"
#include "render/fractal_hash_table.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// The scene unit with its entry renamed, so a probe can link against its functions.
std::string fractalFunctions() {
  std::string text = embedded::passes_fractal;
  const std::string entry = "void main()";
  const size_t at = text.find(entry);
  EXPECT_NE(at, std::string::npos) << "the scene unit has no entry";
  if (at != std::string::npos) text.replace(at, entry.size(), "void fractalEntry()");
  return text;
}

std::string probeOf(const std::string& declarations, const std::string& body) {
  return std::string("#version 130\n") + kProbePrelude + declarations +
         "\nvoid main() {\n vec4 a = probeInput(0), r = vec4(0.);\n" + body + "\n gl_FragColor = r;\n}\n";
}

// The table of lattice hashes on its unit, for a program with the scene's unit in use.
void setHashTable(GLuint program) {
  drawFractalHashTable();
  bindFractalHashTable();
  glUniform1i(glGetUniformLocation(program, "iFractalHashes"), kFractalHashTextureUnit);
}

void setSceneUniforms(GLuint program, double time) {
  glUniform1f(glGetUniformLocation(program, "iTime"), static_cast<float>(time));
  glUniform2f(glGetUniformLocation(program, "iResolution"), float(kWidth), float(kHeight));
  setHashTable(program);
}

FloatImage drawFractal(double time) {
  ensureGlContext();
  static const GLuint program = linkTestProgram({embedded::passes_fractal});
  return drawProgramToFloat(program, kWidth, kHeight, [&] { setSceneUniforms(program, time); });
}

// Per pixel, the trap values of the orbit the scene starts there (0, 0, 0 when it escapes).
FloatImage drawTrapValues(double time) {
  ensureGlContext();
  static const std::string unit = fractalFunctions();
  static const GLuint program = linkTestProgram({unit.c_str(), R"glsl(#version 130
uniform float iTime;
float scale;
float nbeats;
void beatclock(in float time, out float pulse, out float beats);
void timenoise(out vec2 na);
void startvalue(in vec2 fragCoord, in vec2 na, out vec2 uv);
vec3 iterate(in vec2 cc);
void main()
{
    beatclock(iTime, scale, nbeats);
    vec2 na;
    timenoise(na);
    vec2 cc;
    startvalue(gl_FragCoord.xy, na, cc);
    gl_FragColor = vec4(iterate(cc), 1.);
}
)glsl"});
  return drawProgramToFloat(program, kWidth, kHeight, [&] { setSceneUniforms(program, time); });
}

bool finite(const Vec4& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

TEST(FractalScene, ComplexProductTable) {
  struct Case {
    float ax, ay, bx, by, rx, ry;
  };
  const std::vector<Case> cases = {
      {1, 2, 3, 4, -5, 10}, {0, 1, 0, 1, -1, 0}, {2, 0, 0.5f, 0, 1, 0}, {-1, 1, -1, -1, 2, 0}, {0, 0, 7, 3, 0, 0},
  };
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back({{c.ax, c.ay, c.bx, c.by}});
  const std::string unit = fractalFunctions();
  const std::vector<Vec4> out =
      evaluateProbe({unit.c_str()}, probeOf("vec2 cmul(in vec2 a, in vec2 b);", "r.xy = cmul(a.xy, a.zw);"), rows);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_FLOAT_EQ(out[i].x, cases[i].rx) << i;
    EXPECT_FLOAT_EQ(out[i].y, cases[i].ry) << i;
  }
}

TEST(FractalScene, FoldRemainderIsFiniteForZeroAndTinyPeriods) {
  // z - period floor(z / period), with 0 where the period component is 0 or so small that
  // the quotient overflows.
  struct Case {
    float zx, zy, px, py, rx, ry;
  };
  const std::vector<Case> cases = {
      {1.3f, -0.2f, 0.5f, 0.5f, 0.3f, 0.3f},   // ordinary remainders in [0, period)
      {1.3f, 0.7f, -0.5f, 2.f, -0.2f, 0.7f},   // a negative period gives a remainder in (period, 0]
      {0.7f, 0.3f, 0.f, 0.5f, 0.f, 0.3f},      // zero period component
      {0.7f, -1.1f, 0.f, -0.f, 0.f, 0.f},      // both components zero, one of them negative zero
      {1.9f, 0.4f, 1e-39f, 0.25f, 0.f, 0.15f}, // a period too small to divide by
      {-1.5f, 1.9f, 1e-30f, -1e-30f, 0.f, 0.f},// tiny periods: the remainder is within them
  };
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back({{c.zx, c.zy, c.px, c.py}});
  const std::string unit = fractalFunctions();
  const std::vector<Vec4> out = evaluateProbe(
      {unit.c_str()}, probeOf("void wrapmod(in vec2 z, in vec2 period, out vec2 m);", "wrapmod(a.xy, a.zw, r.xy);"),
      rows);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(finite(out[i])) << i;
    EXPECT_NEAR(out[i].x, cases[i].rx, 1e-5f) << i;
    EXPECT_NEAR(out[i].y, cases[i].ry, 1e-5f) << i;
  }
}

TEST(FractalScene, TrapRootIsZeroOnTheLevelLineBands) {
  struct Case {
    float dx, dy, dz, rx, ry, rz;
  };
  const std::vector<Case> cases = {
      {-0.001f, -0.001f, -0.0001f, 0.f, 0.f, 0.f},  // the least values, on the level lines
      {-0.0005f, 0.0004f, 0.f, 0.f, 0.02f, 0.f},    // inside one band, outside another
      {0.25f, 0.01f, 1.f, 0.5f, 0.1f, 1.f},          // ordinary square roots
  };
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back({{c.dx, c.dy, c.dz, 0}});
  const std::string unit = fractalFunctions();
  const std::vector<Vec4> out = evaluateProbe(
      {unit.c_str()}, probeOf("void traproot(in vec3 da, out vec3 root);", "traproot(a.xyz, r.xyz);"), rows);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(finite(out[i])) << i;
    EXPECT_NEAR(out[i].x, cases[i].rx, 1e-6f) << i;
    EXPECT_NEAR(out[i].y, cases[i].ry, 1e-6f) << i;
    EXPECT_NEAR(out[i].z, cases[i].rz, 1e-6f) << i;
  }
}

TEST(FractalScene, TheHashTableHoldsTheScenesOwnHashesToTheLastBit) {
  // Lattice points over the table's whole range, in each of its three bands of rows: the
  // table's texel beside the hashes the scene's own sine hash gives there.
  std::vector<std::vector<Vec4>> rows;
  for (int band = 0; band < 3; ++band)
    for (int x = -31; x <= 30; x += 3)
      for (int y = -31; y <= 30; y += 5) rows.push_back({{float(x), float(y), float(band), 0}});
  const std::string unit = fractalFunctions();
  const std::string declarations =
      "void rand(in vec2 x, out float n);\n"
      "vec4 latticehashes(in vec2 q, in int rows);";
  const std::vector<Vec4> table = evaluateProbe(
      {unit.c_str()}, probeOf(declarations, "r = latticehashes(a.xy, 64 * int(a.z));"), rows, setHashTable);
  const std::vector<Vec4> direct = evaluateProbe(
      {unit.c_str()},
      probeOf(declarations,
              "vec2 q = a.xy;\n"
              " vec2 second = a.z == 2. ? q + vec2(1., 0.) : q + vec2(0., 1.);\n"
              " rand(q, r.x);\n"
              " rand(a.z == 1. ? q + vec2(1., 0.) : q - 1.3, r.y);\n"
              " rand(second, r.z);\n"
              " rand(a.z == 1. ? q + vec2(1., 1.) : second - 1.3, r.w);"),
      rows);
  ASSERT_EQ(table.size(), direct.size());
  float least = 1.f, most = 0.f;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Vec4& q = rows[i][0];
    EXPECT_EQ(table[i].x, direct[i].x) << q.x << ", " << q.y << " band " << q.z;
    EXPECT_EQ(table[i].y, direct[i].y) << q.x << ", " << q.y << " band " << q.z;
    EXPECT_EQ(table[i].z, direct[i].z) << q.x << ", " << q.y << " band " << q.z;
    EXPECT_EQ(table[i].w, direct[i].w) << q.x << ", " << q.y << " band " << q.z;
    least = std::min({least, direct[i].x, direct[i].y, direct[i].z, direct[i].w});
    most = std::max({most, direct[i].x, direct[i].y, direct[i].z, direct[i].w});
  }
  // Hashes spread over [0, 1): a table of one value everywhere would not match them.
  EXPECT_LT(least, 0.05f);
  EXPECT_GT(most, 0.95f);
}

TEST(FractalScene, EachComponentOfTheThreeCellPatternsIsThatPointsOwn) {
  // Three points per row, over the lattice range the traps reach, given in turn in every
  // place of dsmoothvoronoi3: a point's distance must not depend on the place it is given
  // in nor on the other two points (a component that takes another's hashes, nearest point
  // or merge gives another value when the points move round).
  std::vector<std::vector<Vec4>> rows;
  for (int i = 0; i < 60; ++i) {
    const float x = -20.f + 0.67f * i, y = 17.f - 0.59f * i;
    rows.push_back({{x, y, 0.37f * x - 5.1f, 3.3f - 0.8f * y}});
  }
  const std::string unit = fractalFunctions();
  const std::string declarations = "vec3 dsmoothvoronoi3(in vec2 xa, in vec2 xb, in vec2 xc);";
  const std::string points = "vec2 p = a.xy, q = a.zw, s = a.yx + vec2(0.5, -0.25);\n";
  const std::vector<Vec4> moved = evaluateProbe(
      {unit.c_str()},
      probeOf(declarations, points +
                                " vec3 v = dsmoothvoronoi3(p, q, s), w = dsmoothvoronoi3(q, s, p);\n"
                                " vec3 u = dsmoothvoronoi3(s, s, s);\n"
                                " r = vec4(v.x - w.z, v.y - w.x, v.z - w.y, max(abs(v.z - u.x), abs(v.z - u.z)));"),
      rows, setHashTable);
  const std::vector<Vec4> values = evaluateProbe(
      {unit.c_str()}, probeOf(declarations, points + " r.xyz = dsmoothvoronoi3(p, q, s);"), rows, setHashTable);
  ASSERT_EQ(moved.size(), rows.size());
  ASSERT_EQ(values.size(), rows.size());
  float least = 1.f, most = 0.f;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(moved[i].x, 0.f) << "row " << i;
    EXPECT_EQ(moved[i].y, 0.f) << "row " << i;
    EXPECT_EQ(moved[i].z, 0.f) << "row " << i;
    EXPECT_EQ(moved[i].w, 0.f) << "row " << i;
    for (float d : {values[i].x, values[i].y, values[i].z}) {
      ASSERT_TRUE(std::isfinite(d)) << "row " << i;
      // A distance to the smoothed cell borders: at most the start value 1, a little below
      // 0 at most where borders meet.
      EXPECT_LE(d, 1.f) << "row " << i;
      EXPECT_GE(d, -0.2f) << "row " << i;
      least = std::min(least, d);
      most = std::max(most, d);
    }
  }
  // The points fall at many places in their cells: the distances spread.
  EXPECT_LT(least, 0.1f);
  EXPECT_GT(most, 0.3f);
}

TEST(FractalScene, OrbitsFarOutEscapeAndOrbitsNearTheOriginKeepFiniteTraps) {
  // At scene time 0 (the uniform's default): the target is cc z z.
  std::vector<std::vector<Vec4>> rows = {
      {{3.f, 3.f, 0, 0}}, {{-2.5f, 0.4f, 0, 0}}, {{-3.f, 2.f, 0, 0}},  // escape at the first step
  };
  for (int i = 0; i < 40; ++i) rows.push_back({{-0.6f + 0.03f * i, 0.5f - 0.025f * i, 0, 0}});
  const std::string unit = fractalFunctions();
  const std::vector<Vec4> out =
      evaluateProbe({unit.c_str()}, probeOf("vec3 iterate(in vec2 cc);", "r.xyz = iterate(a.xy);"), rows, setHashTable);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].x, 0.f) << i;
    EXPECT_EQ(out[i].y, 0.f) << i;
    EXPECT_EQ(out[i].z, 0.f) << i;
  }
  int trapped = 0;
  for (size_t i = 3; i < out.size(); ++i) {
    ASSERT_TRUE(finite(out[i])) << i;
    EXPECT_GE(std::min({out[i].x, out[i].y, out[i].z}), 0.f) << i;
    if (out[i].x + out[i].y + out[i].z > 0.f) ++trapped;
  }
  EXPECT_GT(trapped, 10);
}

TEST(FractalScene, AnOrbitHasTrapsExactlyWhenItStaysInsideForAllTenSteps) {
  // At scene time 0, start values on a grid: the step at which each orbit first leaves the
  // radius 2 (0 when it never does), from the scene's own step, beside the traps iterate gives.
  std::vector<std::vector<Vec4>> rows;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 60; ++j) rows.push_back({{-2.f + 0.04f * i, -1.2f + 0.04f * j, 0, 0}});
  const std::string unit = fractalFunctions();
  const std::string probe = probeOf(
      "vec3 iterate(in vec2 cc);\n"
      "vec2 cmul(in vec2 a, in vec2 b);\n"
      "float ramp(in float k);\n"
      "void timenoise(out vec2 na);\n"
      "vec2 orbitstep(in vec2 z, in vec2 cc, in vec2 cc2, in vec2 sincc, in vec2 ln, in float r10, in float r20,\n"
      "               in float r30, in float r40, in float r50);",
      "vec2 ln;\n timenoise(ln);\n vec2 z = vec2(0.);\n float leaves = 0.;\n"
      " for(int i = 0; i < 10; ++i) {\n"
      "  z = orbitstep(z, a.xy, cmul(a.xy, a.xy), sin(a.xy), ln, ramp(10.), ramp(20.), ramp(30.), ramp(40.),"
      " ramp(50.));\n"
      "  if(leaves == 0. && length(z) > 2.) leaves = float(i + 1);\n }\n"
      " r = vec4(leaves, iterate(a.xy));");
  const std::vector<Vec4> out = evaluateProbe({unit.c_str()}, probe, rows, setHashTable);
  int last = 0, inside = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const Vec4& o = out[i];
    if (o.x > 0.f) {
      EXPECT_EQ(o.y, 0.f) << i << " leaves at step " << o.x;
      EXPECT_EQ(o.z, 0.f) << i << " leaves at step " << o.x;
      EXPECT_EQ(o.w, 0.f) << i << " leaves at step " << o.x;
      if (o.x == 10.f) ++last;
    } else {
      ++inside;
      ASSERT_TRUE(std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(o.w)) << i;
      EXPECT_GT(o.y + o.z + o.w, 0.f) << i;
    }
  }
  // Orbits that leave only at the last step, whose traps were already drawn for the nine
  // steps before, and orbits that stay: both kinds are on the grid.
  EXPECT_GT(last, 0);
  EXPECT_GT(inside, 0);
}

TEST(FractalScene, EscapingOrbitPixelsAreBlack) {
  for (double t : {0.2, 6.0, 12.5, 20.3, 25.0}) {
    const FloatImage traps = drawTrapValues(t);
    const FloatImage image = drawFractal(t);
    int escaped = 0, coloured = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const Vec4& f = traps.pixels[i];
      const Vec4& p = image.pixels[i];
      if (f.x == 0.f && f.y == 0.f && f.z == 0.f) {
        ++escaped;
        EXPECT_EQ(p.x, 0.f) << "t = " << t << " pixel " << i;
        EXPECT_EQ(p.y, 0.f) << "t = " << t << " pixel " << i;
        EXPECT_EQ(p.z, 0.f) << "t = " << t << " pixel " << i;
      } else if (std::max({p.x, p.y, p.z}) > 0.f) {
        ++coloured;
      }
    }
    EXPECT_GT(escaped, 0) << "t = " << t;
    EXPECT_GT(coloured, 0) << "t = " << t;
  }
}

TEST(FractalScene, BlackEverywhereFrom29) {
  for (double t : {29.0, 29.4, 29.99, 30.0}) {
    const FloatImage image = drawFractal(t);
    for (const Vec4& p : image.pixels) {
      ASSERT_EQ(p.x, 0.f) << "t = " << t;
      ASSERT_EQ(p.y, 0.f) << "t = " << t;
      ASSERT_EQ(p.z, 0.f) << "t = " << t;
      ASSERT_EQ(p.w, 1.f) << "t = " << t;
    }
  }
  // Before the fade the same view is coloured, so the black above is the fade's doing.
  const FloatImage before = drawFractal(27.9);
  const bool anyColour = std::any_of(before.pixels.begin(), before.pixels.end(),
                                     [](const Vec4& p) { return std::max({p.x, p.y, p.z}) > 0.f; });
  EXPECT_TRUE(anyColour);
}

TEST(FractalScene, FramesAreFiniteAndWithinTheUnitRange) {
  // Across every blend of the target formulas and into the fade.
  for (double t : {0.0, 2.2, 4.6, 9.0, 13.5, 17.9, 22.3, 26.0, 28.5}) {
    const FloatImage image = drawFractal(t);
    for (const Vec4& p : image.pixels) {
      ASSERT_TRUE(finite(p)) << "t = " << t;
      EXPECT_GE(std::min({p.x, p.y, p.z}), 0.f) << "t = " << t;
      EXPECT_LE(std::max({p.x, p.y, p.z}), 1.f) << "t = " << t;
      EXPECT_EQ(p.w, 1.f) << "t = " << t;
    }
  }
}

}  // namespace
