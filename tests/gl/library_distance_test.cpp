// The distance primitives and combinators, evaluated on the GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "embedded_shaders.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

// A probe whose body reads the inputs a = probeInput(0), b = probeInput(1) and writes r.
std::string probeOf(const std::string& declarations, const std::string& body) {
  // GLSL wants #version ahead of everything but comments and blank space, so it opens the string.
  // The prototypes go in at file scope before main, because the functions themselves are linked in
  // from the library units. r starts at zero, so components the body leaves alone read back as 0.
  return std::string("#version 130\n") + kProbePrelude + declarations +
         "\nvoid main() {\n vec4 a = probeInput(0), b = probeInput(1), r = vec4(0.);\n" + body +
         "\n gl_FragColor = r;\n}\n";
}

// One row of inputs and the scalar it should give. A tolerance of 0 demands the exact value, and
// functions with a single argument leave b as {}, which is all zeros.
struct ScalarCase {
  Vec4 a, b;
  float expected;
  float tolerance;
};

// Runs all cases through one probe, each case a row holding a and b. Only the x component is
// compared, so the probe's body must leave its result in r.x.
void expectScalars(const std::vector<const char*>& units, const std::string& probe,
                   const std::vector<ScalarCase>& cases) {
  std::vector<std::vector<Vec4>> rows;
  for (const ScalarCase& c : cases) rows.push_back({c.a, c.b});
  const std::vector<Vec4> out = evaluateProbe(units, probe, rows);
  // A fatal check, since the loop below indexes out by case number. It returns from this helper
  // only, not from the calling test.
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(out[i].x, cases[i].expected, cases[i].tolerance) << "case " << i;
  }
}

TEST(DistanceLibrary, AddKeepsTheNearerPairAndTheSecondOnATie) {
  const std::string probe = probeOf("void add(in vec2 sda, in vec2 sdb, out vec2 sdf);",
                                    "vec2 s; add(a.xy, b.xy, s); r.xy = s;");
  // The second component travels with its distance. The tie at 0.5 yields the second pair's 2,
  // then 0.2 beats 0.5 and keeps 1, and -0.5 beats 0.7 and keeps 3, so the comparison is signed.
  const std::vector<Vec4> out = evaluateProbe({embedded::library_add}, probe,
                                              {{{0.5f, 1, 0, 0}, {0.5f, 2, 0, 0}},
                                               {{0.2f, 1, 0, 0}, {0.5f, 2, 0, 0}},
                                               {{0.7f, 1, 0, 0}, {-0.5f, 3, 0, 0}}});
  EXPECT_EQ(out[0].x, 0.5f);
  EXPECT_EQ(out[0].y, 2.f);
  EXPECT_EQ(out[1].y, 1.f);
  EXPECT_EQ(out[2].y, 3.f);
}

TEST(DistanceLibrary, BoxIsTheExactSignedDistance) {
  const std::string probe = probeOf("void dbox(in vec2 x, in vec2 b, out float d);", "dbox(a.xy, b.xy, r.x);");
  // b holds half extents. The centre is 0.1 from the nearer edges, hence -0.1. Point (0.5, 0.3)
  // lies 0.3 and 0.2 beyond the corner, giving sqrt(0.09 + 0.04). The next two sit on the right
  // and lower edges, and (0, -0.3) is 0.2 below the box.
  expectScalars({embedded::library_dbox}, probe,
                {{{0, 0, 0, 0}, {0.2f, 0.1f, 0, 0}, -0.1f, 1e-6f},
                 {{0.5f, 0.3f, 0, 0}, {0.2f, 0.1f, 0, 0}, std::sqrt(0.13f), 1e-6f},
                 {{0.2f, 0.05f, 0, 0}, {0.2f, 0.1f, 0, 0}, 0.f, 1e-6f},
                 {{-0.1f, -0.1f, 0, 0}, {0.2f, 0.1f, 0, 0}, 0.f, 1e-6f},
                 {{0.f, -0.3f, 0, 0}, {0.2f, 0.1f, 0, 0}, 0.2f, 1e-6f}});
}

TEST(DistanceLibrary, Box3IsTheSignedDistanceInThreeDimensions) {
  const std::string probe = probeOf("void dbox3(in vec3 x, in vec3 b, out float d);", "dbox3(a.xyz, b.xyz, r.x);");
  // Outside, the overshoots (0.3, 0.4, 0) combine to 0.5. Inside, the nearest face decides: (0.1,
  // 0.15, 0) is 0.05 away from the y face.
  expectScalars({embedded::library_dbox3}, probe,
                {{{0, 0, 0, 0}, {0.2f, 0.2f, 0.2f, 0}, -0.2f, 1e-6f},
                 {{0.5f, 0.6f, 0.2f, 0}, {0.2f, 0.2f, 0.2f, 0}, 0.5f, 1e-6f},
                 {{0.1f, 0.15f, 0.f, 0}, {0.2f, 0.2f, 0.2f, 0}, -0.05f, 1e-6f}});
}

TEST(DistanceLibrary, CircleHasRadiusOne) {
  const std::string probe = probeOf("void dcircle(in vec2 x, out float d);", "dcircle(a.xy, r.x);");
  // The value is the length of x minus 1, tried at the centre, outside and on the rim. b is not
  // read.
  expectScalars({embedded::library_dcircle}, probe,
                {{{0, 0, 0, 0}, {}, -1.f, 1e-6f}, {{2, 0, 0, 0}, {}, 1.f, 1e-6f}, {{0, -1, 0, 0}, {}, 0.f, 1e-6f}});
}

TEST(DistanceLibrary, CircleSegmentMeasuresToTheArcOrItsNearerEnd) {
  const std::string probe =
      probeOf("void dcirclesegment(in vec2 x, in float R, in float p0, in float p1, out float d);",
              "dcirclesegment(a.xy, b.x, b.y, b.z, r.x);");
  const float pi = 3.14159265f;
  // b carries the radius and the two end angles. (0, 2) faces the upper half circle, so the
  // distance is radial, 2 - 1. (0, -2) faces the gap and is measured to an end at (1, 0) or (-1,
  // 0), giving sqrt(1 + 4). (3, -0.001) is just past the end at angle 0, so it measures to (2, 0),
  // about 1.
  expectScalars({embedded::library_dcirclesegment}, probe,
                {{{0, 2, 0, 0}, {1, 0, pi, 0}, 1.f, 1e-5f},
                 {{0, -2, 0, 0}, {1, 0, pi, 0}, std::sqrt(5.f), 1e-5f},
                 {{0, -2, 0, 0}, {1, pi, 0, 0}, std::sqrt(5.f), 1e-5f},  // end angles in either order
                 {{3, -0.001f, 0, 0}, {2, 0, 1, 0}, 1.f, 1e-3f},
                 // An arc from 3pi/4 to 5pi/4 crosses the angle pi: (-3, 0) faces it.
                 {{-3, 0, 0, 0}, {1, 0.75f * pi, 1.25f * pi, 0}, 2.f, 1e-5f}});
}

TEST(DistanceLibrary, LineSegmentMeasuresToTheNearestPoint) {
  const std::string probe =
      probeOf("void dlinesegment(in vec2 x, in vec2 p1, in vec2 p2, out float d);", "dlinesegment(a.xy, b.xy, b.zw, r.x);");
  // Expected value for a segment whose two ends coincide. Projecting onto it would divide by a
  // squared length of zero, so this row guards the plain distance to that point.
  const float point = std::hypot(0.5f - 0.224f, 0.5f + 0.028f);
  // (0, 1) projects inside the segment and is 1 away. (3, 0) lies on its line but past the end (1,
  // 0), so the projection must be clamped to give 2.
  expectScalars({embedded::library_dlinesegment}, probe,
                {{{0, 1, 0, 0}, {-1, 0, 1, 0}, 1.f, 1e-6f},
                 {{3, 0, 0, 0}, {-1, 0, 1, 0}, 2.f, 1e-6f},
                 {{0.5f, 0.5f, 0, 0}, {0.224f, -0.028f, 0.224f, -0.028f}, point, 1e-6f}});
}

TEST(DistanceLibrary, RhomboidWithoutTiltIsTheBoxAndShearsWithTilt) {
  // The probe also calls dbox itself, so r.y holds the unsheared box's distance for the same point
  // and serves as the reference for r.x.
  const std::string probe = probeOf(
      "void dbox(in vec2 x, in vec2 b, out float d);\n"
      "void drhomboid(in vec2 x, in vec2 b, in float tilt, out float dst);",
      "drhomboid(a.xy, b.xy, b.z, r.x); dbox(a.xy, b.xy, r.y);");
  const std::vector<Vec4> out = evaluateProbe(
      {embedded::library_dbox, embedded::library_drhomboid}, probe,
      {{{0.5f, 0.3f, 0, 0}, {0.2f, 0.1f, 0, 0}}, {{0.05f, -0.02f, 0, 0}, {0.2f, 0.1f, 0, 0}},
       // With tilt 0.2 the top edge's right corner moves to x = 0.3: on the boundary.
       {{0.3f, 0.1f, 0, 0}, {0.2f, 0.1f, 0.2f, 0}}, {{-0.15f, 0.09f, 0, 0}, {0.2f, 0.1f, 0.2f, 0}}});
  // With zero tilt the two distances must agree to within a few float steps, outside the box here
  // and inside it on the next line.
  EXPECT_FLOAT_EQ(out[0].x, out[0].y);
  EXPECT_FLOAT_EQ(out[1].x, out[1].y);
  EXPECT_NEAR(out[2].x, 0.f, 1e-6f);
  // The shear shifts the top edge by 0.1, so at height 0.09 the left edge has moved from -0.2 to
  // about -0.11, and x = -0.15 falls outside.
  EXPECT_GT(out[3].x, 0.f);  // the top-left corner moved right, leaving this point outside
  EXPECT_LT(out[3].y, 1e-6f);  // while the unsheared box still holds it
}

TEST(DistanceLibrary, SmoothMinDipsOnlyWhereTheDistancesAreClose) {
  const std::string probe =
      probeOf("void smoothmin(in float a, in float b, in float k, out float dst);", "smoothmin(a.x, a.y, a.z, r.x);");
  // The dip is h cubed times k / 6, where h is (k - |a - b|) / k held at zero or above. Equal
  // distances give h = 1 and the full 0.2 / 6. A gap of 0.1 gives h = 0.5, hence the factor 0.125.
  // A gap of 0.4 exceeds k, so the plain minimum must come back exactly, in either argument order.
  expectScalars({embedded::library_smoothmin}, probe,
                {{{0.3f, 0.3f, 0.2f, 0}, {}, 0.3f - 0.2f / 6.f, 1e-6f},
                 {{0.1f, 0.5f, 0.2f, 0}, {}, 0.1f, 0.f},
                 {{0.5f, 0.1f, 0.2f, 0}, {}, 0.1f, 0.f},
                 {{0.1f, 0.2f, 0.2f, 0}, {}, 0.1f - 0.125f * 0.2f / 6.f, 1e-6f}});
}

TEST(DistanceLibrary, StrokeIsTheBandAroundTheZeroLine) {
  const std::string probe = probeOf("void stroke(in float d0, in float s, out float d);", "stroke(a.x, a.y, r.x);");
  // The result is |d0| - s: -0.01 on the line itself and 0.05 - 0.01 = 0.04 on both sides, so the
  // sign of d0 must not matter.
  expectScalars({embedded::library_stroke}, probe,
                {{{0, 0.01f, 0, 0}, {}, -0.01f, 1e-7f}, {{-0.05f, 0.01f, 0, 0}, {}, 0.04f, 1e-7f},
                 {{0.05f, 0.01f, 0, 0}, {}, 0.04f, 1e-7f}});
}

}  // namespace
