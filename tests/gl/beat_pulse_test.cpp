// The beat pulse of the global time, evaluated on the GPU.
#include <gtest/gtest.h>

#include <cmath>

#include "embedded_shaders.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace {

// Drawn as a one-pixel program per time, since the pulse reads the uniform iTime.
float pulseAt(GLuint program, float t) {
  const FloatImage image = drawProgramToFloat(program, 1, 1, [&] {
    glUniform1f(glGetUniformLocation(program, "iTime"), t);
  });
  return image.at(0, 0).x;
}

double hostPulse(double t, double T, double P) {
  auto smooth = [](double a, double b, double x) {
    const double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return u * u * (3 - 2 * u);
  };
  const double phase = std::fmod(t + 0.3 - T, P) - P / 2;
  return smooth(-P / 12, 0, phase) * (1 - smooth(0, P / 4, phase));
}

class BeatPulse : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    program = linkTestProgram({embedded::library_scale,
                               "#version 130\nvoid scale(out float s);\n"
                               "void main() { float s; scale(s); gl_FragColor = vec4(s, 0., 0., 1.); }\n"});
  }
  GLuint program = 0;
};

TEST_F(BeatPulse, MatchesTheDocumentedValues) {
  EXPECT_NEAR(pulseAt(program, 0.f), 0.104f, 1e-3f);
  EXPECT_NEAR(pulseAt(program, 0.3429f), 1.f, 1e-3f);       // the first full peak
  EXPECT_NEAR(pulseAt(program, 3.4286f), 0.068f, 2e-3f);    // segment 2 restarts the phase
  EXPECT_NEAR(pulseAt(program, 100.f), 0.564f, 2e-3f);      // segment 7
}

TEST_F(BeatPulse, FollowsEachTempoSegment) {
  struct Segment {
    double T, E, P;
  };
  const Segment segments[] = {{0.0, 3.4286, 0.4286},      {3.4286, 16.9497, 0.4225},  {16.9497, 30.283, 0.416675},
                              {30.283, 41.7899, 0.410975}, {41.7899, 43.3899, 0.4},    {43.3899, 44.9483, 0.3896},
                              {44.9483, 157.4483, 0.374975}};
  for (const Segment& s : segments) {
    for (int k = 0; k < 5; ++k) {
      const double t = s.T + (s.E - s.T) * (0.07 + 0.19 * k);
      // A single-precision time leaves the phase within about 1e-5 s; compare at that time.
      const float tf = static_cast<float>(t);
      EXPECT_NEAR(pulseAt(program, tf), hostPulse(tf, s.T, s.P), 2e-3) << "t = " << t;
    }
  }
  EXPECT_EQ(pulseAt(program, 200.f), 0.f);  // beyond the production's segments
  EXPECT_EQ(pulseAt(program, -1.f), 0.f);
}

}  // namespace
