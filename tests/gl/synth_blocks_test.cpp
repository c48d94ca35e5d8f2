// The synthesizer's building blocks evaluated on the GPU: edge values, envelope segments,
// shapers, the noises on their grid, and the oscillators against a double-precision
// evaluation of the same sums.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/gl/synth_test_support.h"

namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kTsample = 1.0 / 44100.0;

// One case: the inputs a, b, c, d, e (probe columns 0 to 4) and the expected value.
struct Case {
  std::vector<Vec4> inputs;
  double expected;
};

// Evaluates the GLSL float expression `expression` (over a, b, c, d, e) for every case.
std::vector<float> evaluate(const std::string& expression, const std::vector<Case>& cases) {
  const std::string body =
      "void main() {\n"
      "  Tsample = 1. / 44100.;\n"
      "  vec4 a = probeInput(0), b = probeInput(1), c = probeInput(2), d = probeInput(3), e = probeInput(4);\n"
      "  gl_FragColor = vec4(" + expression + ", 0., 0., 1.);\n"
      "}\n";
  const std::string probe = synthProbe({embedded::synth_globals, embedded::synth_blocks}, body);
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back(c.inputs);
  std::vector<float> values;
  for (const Vec4& v : evaluateProbe({}, probe, rows)) values.push_back(v.x);
  return values;
}

void expectValues(const std::string& expression, const std::vector<Case>& cases, double tolerance) {
  SCOPED_TRACE(expression);
  const std::vector<float> values = evaluate(expression, cases);
  ASSERT_EQ(values.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    const Vec4& a = cases[k].inputs[0];
    EXPECT_NEAR(values[k], cases[k].expected, tolerance)
        << "case " << k << " a = (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ")";
  }
}

Vec4 v(float x, float y = 0, float z = 0, float w = 0) { return {x, y, z, w}; }

// Double-precision counterparts of the oscillators.
double hostSin(double a) { return std::sin(kTau * (a - std::floor(a))); }
double hostSatan(double a) { return 0.636 * std::atan(a); }

double hostMadd(double t, double f, double p0, int nmax, double mix, double co, double ndecay, double res,
                double resQ, double det, double pw) {
  double sum = 0;
  const double p = f * t;
  for (int n = 1; n <= nmax; ++n) {
    const double invN = 1.0 / n;
    const double saw = invN * (1 - hostSin(n * pw));
    const double tri = n % 2 == 0 ? 0.1 * invN * hostSin(n * pw) : invN * invN * (1 - hostSin(n * pw));
    const double squ = invN * ((n % 2 ? -1.0 : 1.0) * hostSin(0.5 * n * pw + 0.25) - 1);
    const double weight = mix < 0 ? (mix + 1) * tri - mix * saw : (1 - mix) * tri + mix * squ;
    if (std::fabs(weight) < 1e-6) continue;
    const double bump = (n * f - co) / (resQ * f);
    const double filter = std::pow(1 + std::pow(n * f / co, ndecay), -0.5) + res * std::exp(-bump * bump);
    const auto sinShifted = [&](double phase) { return std::sin(kTau * (phase - std::floor(phase)) + p0); };
    sum += weight * filter * (sinShifted(n * p) + sinShifted(n * p * (1 + det)));
  }
  return hostSatan(sum);
}

double hostFeedback(double ph, double fb) { return std::fabs(fb) * 0.8 * hostSin(ph + 0.35 * hostSin(ph)); }

double hostQfm(double t, double f, double phase, const double lv[4], const double fr[4], const double fb[4], int algo) {
  double ph[4];
  for (int k = 0; k < 4; ++k) ph[k] = fr[k] * f * t + phase;
  auto op = [&](int k, double input) { return lv[k] * hostSin(ph[k] + hostFeedback(ph[k], fb[k]) + input); };
  const double op4 = op(3, 0);
  if (algo == 9) return hostSatan(op(0, op4) + op4);
  const double op3 = op(2, 0);
  const double op2 = op(1, op3);
  const double op1 = op(0, op4 + op2);
  return hostSatan(op1 + op2 + op3 + op4);
}

double hostBandpassSaw(double time, double f, double fc, double bw, double m) {
  const double pi = kTau / 2;
  const double facM = 2 * pi / m;
  const double facL = std::max(2 * pi * kTsample * (fc - bw), 0.0);
  const double facH = std::min(2 * pi * kTsample * (fc + bw), pi);
  m -= 1;
  double y = 0;
  for (int k = 1; k <= static_cast<int>(m); ++k) {
    const double mm = k - 0.5 * m;
    const double w = 0.42 - 0.5 * std::cos(mm * facM) - 0.08 * std::cos(2 * mm * facM);
    const double h = (std::sin(mm * facH) - std::sin(mm * facL)) / (pi * mm);
    const double phase = f * (time - k * kTsample);
    y += w * h * (2 * (phase - std::floor(phase)) - 1);
  }
  return hostSatan(m * m * y);
}

// The band-pass filter's coefficient of tap k (1 to m - 1) for M = m.
double hostBandpassCoefficient(int k, double fc, double bw, double m) {
  const double pi = kTau / 2;
  const double facM = 2 * pi / m;
  const double facL = std::max(2 * pi * kTsample * (fc - bw), 0.0);
  const double facH = std::min(2 * pi * kTsample * (fc + bw), pi);
  const double mm = k - 0.5 * (m - 1);
  const double w = 0.42 - 0.5 * std::cos(mm * facM) - 0.08 * std::cos(2 * mm * facM);
  return w * (std::sin(mm * facH) - std::sin(mm * facL)) / (pi * mm);
}

double hostKickBody(double t, double f0, double f1, double t1, double hold, double decay, double drive, double detune) {
  const double tc = std::min(t, t1);
  double phi = f0 * tc + 0.5 * (f1 - f0) / t1 * tc * tc;
  if (t > t1) phi += f1 * (t - t1);
  const double body = std::clamp(drive * 0.5 * (hostSin(phi) + hostSin((1 - detune) * phi)), -1.0, 1.0);
  return body * std::exp(-std::max(t - hold, 0.0) / decay);
}

class SynthBlocks : public testing::Test {
 protected:
  void SetUp() override { ensureGlContext(); }
};

}  // namespace

TEST_F(SynthBlocks, BasicFunctionEdgeValues) {
  expectValues("freqC1(a.x)", {{{v(0)}, 32.7}, {{v(12)}, 65.4}, {{v(-12)}, 16.35}, {{v(6)}, 32.7 * std::sqrt(2.0)}},
               1e-4);
  expectValues("_tri(a.x)", {{{v(0)}, 1}, {{v(0.25)}, 0}, {{v(0.5)}, -1}, {{v(0.75)}, 0}, {{v(3.5)}, -1}}, 1e-6);
  expectValues("_sq_(a.x, a.y)",
               {{{v(0.25, 0)}, -1}, {{v(0.5, 0)}, 0}, {{v(0.75, 0)}, 1}, {{v(0.3, 0.5)}, 1}, {{v(0.2, 0.5)}, -1}}, 0);
  expectValues("theta(a.x)", {{{v(0.0005)}, 0.5}, {{v(0)}, 0}, {{v(-1)}, 0}, {{v(0.001)}, 1}, {{v(5)}, 1}}, 1e-6);
  expectValues("pseudorandom(a.x)", {{{v(0)}, 0}}, 0);
  expectValues("s_atan(a.x)", {{{v(1)}, 0.49951}, {{v(0)}, 0}, {{v(-1)}, -0.49951}, {{v(1e6)}, 0.99903}}, 1e-5);
  expectValues("clip(a.x)", {{{v(1.5)}, 1}, {{v(-3)}, -1}, {{v(0.25)}, 0.25}}, 0);
  expectValues("minus1hochN(int(a.x))", {{{v(0)}, 1}, {{v(3)}, -1}, {{v(4)}, 1}}, 0);
  expectValues("_sin(a.x)", {{{v(0.25)}, 1}, {{v(-0.25)}, -1}, {{v(2.5)}, 0}}, 1e-6);
  expectValues("_sin_(a.x, a.y)", {{{v(0, 1.5707963)}, 1}, {{v(0.25, 3.1415927)}, -1}}, 1e-6);
  expectValues("linmix(a.x, a.y, a.z, 2., 4.)", {{{v(0.5, 1, 0)}, 3}, {{v(-1, 1, 0)}, 2}, {{v(3, 1, 0)}, 4}}, 1e-6);
}

TEST_F(SynthBlocks, SmoothStepRisesAndFallsByArgumentOrder) {
  expectValues("smstep(a.x, a.y, a.z)",
               {{{v(0, 1, 0.5)}, 0.5},
                {{v(0, 1, 0.25)}, 0.15625},
                {{v(0, 1, -1)}, 0},
                {{v(0, 1, 2)}, 1},
                {{v(1, 0, 0.25)}, 0.84375},  // falling: 1 at x <= b, 0 at x >= a
                {{v(1, 0, -1)}, 1},
                {{v(1, 0, 2)}, 0}},
               1e-6);
}

TEST_F(SynthBlocks, EnvelopeSegments) {
  const std::string ahdsr = "env_AHDSR(a.x, 1., .1, .1, .2, .5, .2)";
  expectValues(ahdsr,
               {{{v(0.05)}, 0.5}, {{v(0.15)}, 1}, {{v(0.3)}, 0.75}, {{v(0.6)}, 0.5}, {{v(0.9)}, 0.25}, {{v(1.1)}, 0},
                {{v(-0.05)}, -0.5}},
               1e-5);
  // Without release the sustain holds to the end; without attack the hold starts at 0.
  expectValues("env_AHDSR(a.x, 1., 0., .1, .1, .4, 0.)",
               {{{v(0)}, 1}, {{v(0.15)}, 0.7}, {{v(1.0)}, 0.4}, {{v(1.001)}, 0}}, 1e-5);
  expectValues("env_limit_length(a.x, .5, .1)",
               {{{v(-0.1)}, 0}, {{v(0.0005)}, 0.5}, {{v(0.3)}, 1}, {{v(0.55)}, 0.5}, {{v(0.7)}, 0}}, 1e-5);
}

TEST_F(SynthBlocks, HiHatEnvelopes) {
  expectValues("_HHClENV0(a.x)", {{{v(0.002)}, 0.5}, {{v(0.004)}, 1}, {{v(0.018)}, 0.5}, {{v(0.05)}, 0}}, 1e-3);
  expectValues("_HHClENV1(a.x)", {{{v(0.0045)}, 0.5}, {{v(0.009)}, 1}, {{v(0.0345)}, 0.5}, {{v(0.1)}, 0}}, 1e-3);
  expectValues("_HHClENV2(a.x)", {{{v(0)}, 6000}, {{v(0.075)}, 3500}, {{v(0.3)}, 520}, {{v(0.5)}, 200}}, 0.5);
  expectValues("_HHClENV3(a.x)", {{{v(0)}, 4.123}, {{v(0.09)}, 4.0815}, {{v(1)}, 4.04}}, 1e-4);
}

TEST_F(SynthBlocks, DropPhaseGlidesThenHolds) {
  expectValues("drop_phase(a.x, a.y, a.z, a.w)",
               {{{v(0.5, 0.1, 200, 100)}, 55}, {{v(0.05, 0.1, 200, 100)}, 8.75}, {{v(0.1, 0.1, 200, 100)}, 15},
                {{v(0, 0.1, 200, 100)}, 0}},
               1e-4);
}

TEST_F(SynthBlocks, WaveShaperSegmentsAndHardClip) {
  const std::string shaped = "waveshape(a.x, a.y, b.x, b.y, b.z, b.w, c.x)";
  const Vec4 song = v(0.15, 0.13, 0.3, 0.8);
  expectValues(shaped,
               {// beyond +-1 the input's sign, whatever the other arguments
                {{v(-1.2, 1), song, v(0.8)}, -1},
                {{v(1.2, 1), song, v(0.8)}, 1},
                {{v(1.2, 0.3), v(2, 0.5, 3, 4), v(0.1)}, 1},
                {{v(-1.5, 0), v(0.9, 0.1, 0.95, 0.99), v(2)}, -1},
                // inside: the segments, blended by amt
                {{v(0.1, 1), song, v(0.8)}, 0.13 * 0.7407407},
                {{v(-0.2, 1), song, v(0.8)}, -(0.3 - 0.17 * 0.7407407)},
                {{v(0.5, 1), song, v(0.8)}, 0.5},
                {{v(0.9, 1), song, v(1.0)}, 0.8 + 0.2 * 1.5 * 0.5 * (1 - 0.33 * 0.25)},
                {{v(0.1, 0.5), song, v(0.8)}, 0.5 * (0.1 + 0.13 * 0.7407407)},
                {{v(0.1, 0), song, v(0.8)}, 0.1}},
               1e-5);
  expectValues("sinshape(a.x, a.y, a.z)", {{{v(0.5, 1, 3)}, 0.5}, {{v(0.25, 0.5, 2)}, 0.375}, {{v(-0.5, 1, 1)}, -0.5}},
               1e-5);
}

TEST_F(SynthBlocks, ValueNoiseMeetsTheHashAtGridTimes) {
  // Grid times k/fq exact in binary; between two grid points the smoothstep halfway blend.
  expectValues("lpnoise(a.x, a.y) - pseudorandom(a.z)",
               {{{v(5.f / 64, 64, 5.f / 64)}, 0}, {{v(3.f / 128, 128, 3.f / 128)}, 0}, {{v(0, 100, 0)}, 0},
                {{v(37.f / 1024, 1024, 37.f / 1024)}, 0}},
               0);
  expectValues("lpnoise(a.x, a.y) - .5 * (pseudorandom(a.z) + pseudorandom(a.w))",
               {{{v(5.5f / 64, 64, 5.f / 64, 6.f / 64)}, 0}, {{v(10.5f / 32, 32, 10.f / 32, 11.f / 32)}, 0}}, 1e-6);
  // A quarter of the way the smoothstep has moved 0.15625 of the way.
  expectValues("lpnoise(a.x, a.y) - mix(pseudorandom(a.z), pseudorandom(a.w), .15625)",
               {{{v(5.25f / 64, 64, 5.f / 64, 6.f / 64)}, 0}, {{v(20.25f / 128, 128, 20.f / 128, 21.f / 128)}, 0}}, 1e-6);
  expectValues("reverb_phase(a.x, 0.)", {{{v(0.3)}, 0}}, 0);
}

TEST_F(SynthBlocks, AdditiveOscillatorWeightsHarmonics) {
  // MADD(t, f, p0, NMAX, 1, MIX, CO, NDECAY, RES, RES_Q, DET, PW, 0, 0) with columns
  // a = (t, f, p0, NMAX), b = (MIX, CO, NDECAY, RES), c = (RES_Q, DET, PW).
  const std::string madd = "MADD(a.x, a.y, a.z, int(a.w), 1, b.x, b.y, b.z, b.w, c.x, c.y, c.z, 0., 0)";
  struct P {
    double t, f, p0;
    int nmax;
    double mix, co, ndecay, res, resQ, det, pw;
  };
  const P params[] = {
      {0.05, 3, 0, 8, -1, 1e5, 2, 0, 1, 0, 0},          // sawtooth: 1/N, filter open
      {0.05, 3, 0, 9, 0, 1e5, 2, 0, 1, 0, 0},           // triangle: odd harmonics 1/N^2
      {0.07, 2, 0.3, 12, -0.4, 9, 4, 2, 1.5, 0.01, 0.1},  // low-pass, resonance, detune
      {0.11, 2.5, 0, 10, 0.5, 12, 8, 0.5, 2, 0.02, 0.3},  // triangle to square
      {0.02, 3, 0, 32, -1, 4, 100, 5, 100, 0.001, 0},   // the pad's steep filter
  };
  std::vector<Case> cases;
  for (const P& p : params) {
    cases.push_back({{v(p.t, p.f, p.p0, p.nmax), v(p.mix, p.co, p.ndecay, p.res), v(p.resQ, p.det, p.pw)},
                     hostMadd(p.t, p.f, p.p0, p.nmax, p.mix, p.co, p.ndecay, p.res, p.resQ, p.det, p.pw)});
  }
  expectValues(madd, cases, 2e-5);

  // The weightings themselves: with one harmonic at a time (NMAX 1 against 2, 3 against 2)
  // the sawtooth adds harmonic 2 at 1/2 and the triangle skips it.
  const std::string single = "MADD(.0625, 1., 0., int(a.x), 1, a.y, 1e5, 2., 0., 1., 0., 0., 0., 0)";
  const double s1 = 2 * std::sin(kTau * 0.0625), s2 = 2 * std::sin(kTau * 0.125);
  expectValues(single,
               {{{v(1, -1)}, hostSatan(s1)},
                {{v(2, -1)}, hostSatan(s1 + s2 / 2)},
                {{v(2, 0)}, hostSatan(s1)},
                {{v(3, 0)}, hostSatan(s1 + 2 * std::sin(kTau * 0.1875) / 9)}},
               2e-5);
}

TEST_F(SynthBlocks, PhaseModulationAlgorithms) {
  // QFM(t, f, phase, LV1..4, FR1..4, FB1..4, ALGO) with a = (t, f, phase, ALGO), b = levels,
  // c = ratios, d = feedbacks.
  const std::string qfm = "QFM(a.x, a.y, a.z, b.x, b.y, b.z, b.w, c.x, c.y, c.z, c.w, d.x, d.y, d.z, d.w, a.w)";
  struct P {
    double t, f, phase;
    int algo;
    double lv[4], fr[4], fb[4];
  };
  const P params[] = {
      {0.013, 110, 0, 3, {0.42, 0.96, 0.45, 0.56}, {0.5, 1, 1.001, 1}, {0.35, 0.72, 0.42, 0.97}},
      {0.2, 55, 0.25, 3, {0.3, 0.1, 0.9, 0.2}, {1, 2, 3, 0.5}, {0.1, 0.2, 0.3, 0.4}},
      {0.031, 220, 0, 9, {0.67, 0.5, 0.5, 0.94}, {0.999, 1, 1, 2}, {0.079, 0.3, 0.3, 0.3}},
      {0.5, 30, 0.1, 9, {1, 0, 0, 0}, {1, 0, 0, 3}, {0.5, 0, 0, 0.5}},
  };
  std::vector<Case> cases;
  for (const P& p : params) {
    cases.push_back({{v(p.t, p.f, p.phase, p.algo), v(p.lv[0], p.lv[1], p.lv[2], p.lv[3]),
                      v(p.fr[0], p.fr[1], p.fr[2], p.fr[3]), v(p.fb[0], p.fb[1], p.fb[2], p.fb[3])},
                     hostQfm(p.t, p.f, p.phase, p.lv, p.fr, p.fb, p.algo)});
  }
  // Algorithm 9 ignores operators 2 and 3 whatever their parameters.
  P ignored = params[2];
  ignored.lv[1] = 5;
  ignored.lv[2] = -3;
  ignored.fr[1] = 7;
  ignored.fb[2] = 0.9;
  cases.push_back({{v(ignored.t, ignored.f, ignored.phase, 9), v(ignored.lv[0], ignored.lv[1], ignored.lv[2], ignored.lv[3]),
                    v(ignored.fr[0], ignored.fr[1], ignored.fr[2], ignored.fr[3]),
                    v(ignored.fb[0], ignored.fb[1], ignored.fb[2], ignored.fb[3])},
                   cases[2].expected});
  expectValues(qfm, cases, 2e-5);
}

TEST_F(SynthBlocks, BandPassSawtooth) {
  const std::string bp = "bandpassBPsaw01(a.x, a.y, 0., 1., a.z, a.w, b.x)";
  std::vector<Case> cases;
  struct P {
    double time, f, fc, bw, m;
  };
  const P params[] = {
      {0.3, 220, 2000, 87, 252},   // the song's band
      {0.01, 440, 3500, 87, 252},  // band around the eighth harmonic
      {0.2, 55, 100, 200, 252},    // lower edge below 0 Hz
      {0.05, 1000, 30000, 100, 64},  // upper edge above the Nyquist frequency
  };
  for (const P& p : params) {
    cases.push_back({{v(p.time, p.f, p.fc, p.bw), v(p.m)}, hostBandpassSaw(p.time, p.f, p.fc, p.bw, p.m)});
  }
  expectValues(bp, cases, 2e-3);
}

TEST_F(SynthBlocks, PolynomialSinesFollowTheSineOfTheExactPhase) {
  // Phases near the zeros and peaks, negative ones, and large ones whose fraction is exact.
  const std::vector<float> phases = {0.f,     0.03125f, 0.2f,    0.25f,      0.4999f,      0.5f,     0.61f,
                                     0.75f,   0.9999f,  -0.3f,   -2.75f,     4096.375f,    70000.7f, 1234567.125f};
  for (const auto& [expression, tolerance] :
       std::vector<std::pair<std::string, double>>{{"sinCycles(a.x)", 3e-7}, {"sinCyclesCoarse(a.x)", 7e-6}}) {
    std::vector<Case> cases;
    for (float phase : phases) cases.push_back({{v(phase)}, hostSin(phase)});
    expectValues(expression, cases, tolerance);
  }
}

TEST_F(SynthBlocks, BandPassWindowHoldsEachMirroredPairOnceAndTheSum) {
  // bandpassBPsaw01Window(fc, 87., needed) and then coefficient a.y (or, for -1, the sum of all
  // 251 taps' coefficients); with needed false the array keeps what it held (zeros).
  const std::string body =
      "void main() {\n"
      "  Tsample = 1. / 44100.;\n"
      "  vec4 a = probeInput(0);\n"
      "  for (int i = 0; i <= BPSAW_HALF; ++i) bpsawCoefficients[i] = 0.;\n"
      "  bpsawCoefficientSum = 0.;\n"
      "  bandpassBPsaw01Window(a.x, 87., a.z != 0.);\n"
      "  int i = int(a.y);\n"
      "  gl_FragColor = vec4(i < 0 ? bpsawCoefficientSum : bpsawCoefficients[i], 0., 0., 1.);\n"
      "}\n";
  const std::string probe = synthProbe({embedded::synth_globals, embedded::synth_blocks}, body);
  struct Index {
    int slot;  // in bpsawCoefficients, or -1 for the sum
    int tap;   // the tap whose coefficient the slot holds (and 251 - tap, its mirror)
  };
  const std::vector<Index> indices = {{0, 1}, {60, 61}, {124, 125}, {125, 251}, {-1, 0}};
  std::vector<std::vector<Vec4>> rows;
  std::vector<double> expected;
  for (float fc : {2570.f, 3191.f, 3812.f}) {
    for (const Index& index : indices) {
      double value = 0;
      if (index.slot >= 0) {
        value = hostBandpassCoefficient(index.tap, fc, 87., 252.);
        if (index.tap < 251) {
          EXPECT_NEAR(hostBandpassCoefficient(251 - index.tap, fc, 87., 252.), value, 1e-12);
        }
      } else {
        for (int k = 1; k <= 251; ++k) value += hostBandpassCoefficient(k, fc, 87., 252.);
      }
      rows.push_back({v(fc, static_cast<float>(index.slot), 1.f)});
      expected.push_back(value);
    }
  }
  rows.push_back({v(3191.f, 60.f, 0.f)});
  expected.push_back(0.);
  const std::vector<Vec4> values = evaluateProbe({}, probe, rows);
  ASSERT_EQ(values.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_NEAR(values[k].x, expected[k], 1e-6) << "row " << k;
  EXPECT_GT(std::fabs(expected[2]), 1e-3);  // the middle coefficient is not negligible
}

TEST_F(SynthBlocks, KickBodyGlidesHoldsAndDecays) {
  // Without its reverb copy the kick is the clipped two-sine body alone.
  const std::string kick = "protokick(a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w, 0., .01, .1, .4)";
  std::vector<Case> cases;
  for (double t : {0.0, 0.004, 0.02, 0.05, 0.2, 0.6}) {
    cases.push_back({{v(t, 242, 55, 0.036), v(0.03, 0.0666, 1.42, 0.02)}, hostKickBody(t, 242, 55, 0.036, 0.03, 0.0666, 1.42, 0.02)});
    cases.push_back({{v(t, 3333, 340, 0.008), v(0, 0.01, 2, 2.4)}, hostKickBody(t, 3333, 340, 0.008, 0, 0.01, 2, 2.4)});
  }
  expectValues(kick, cases, 2e-4);
}
