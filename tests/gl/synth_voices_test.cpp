// The song voices evaluated on the GPU for chosen per-note inputs: which ids sound, the
// right-channel times, the echo taps, the envelopes and the use of the velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "embedded_shaders.h"
#include "tests/gl/harness/gl_test_harness.h"
#include "tests/gl/synth_test_support.h"

namespace {

constexpr float kSecondsPerBar = 1.7646f;

// One call of a voice. Bprog, _t and _t2 are moved back by `shiftBars` inside the shader,
// with the same arithmetic an echo tap uses, so a tap can be compared with the first tap
// of an earlier call.
struct VoiceCall {
  bool drum = false;
  int id = 0;
  float Bprog = 0.1f;
  float t = 0.1f * kSecondsPerBar;
  float t2 = 0.1f * kSecondsPerBar - 0.0002f;
  float vel = 1.f;
  float L = 1.f;
  float rel = 0.5f;
  float B = 0.1f;
  float Boff = 1.f;
  float env = 0.37f;
  float aux = 0.f;
  float BT = 20.3f;
  float f = 220.f;
  float shiftBars = 0.f;
};

struct VoiceResult {
  float left, right, t2, env;
};

// A note of synth track `id` with the driver's quantities at Bprog: it starts at bar 0 of
// its module, ends at `length` bars and releases over `rel` bars.
VoiceCall synthNote(int id, float Bprog, float length, float rel) {
  VoiceCall call;
  call.id = id;
  call.Bprog = Bprog;
  call.B = Bprog;
  call.rel = rel;
  call.Boff = length + rel;
  call.L = length + rel;
  call.t = Bprog * kSecondsPerBar;
  call.t2 = call.t - 0.0002f;
  return call;
}

VoiceCall drumNote(int id, float Bprog, float L) {
  VoiceCall call = synthNote(id, Bprog, L, 0.f);
  call.drum = true;
  return call;
}

const char* const kProbeMain = R"glsl(
void main()
{
    vec4 a = probeInput(0);  // drum?, id, Bprog, _t
    vec4 b = probeInput(1);  // _t2, vel, L, rel
    vec4 c = probeInput(2);  // B, Boff, env, aux
    vec4 d = probeInput(3);  // BT, f, shift in bars
    Tsample = 1. / 44100.;
    BPS = .5667;
    SPB = 1.7646;
    BT = d.x;
    float Bprog = a.z - d.z;
    float _t = a.w - SPB * d.z;
    float _t2 = b.x - SPB * d.z;
    float L = b.z;
    float env = c.z;
    float outL, outR;
    if (a.x == 0.)
        synthVoice(int(a.y), d.y, b.y, c.w, Bprog, Bprog / L, L, L * SPB, b.w, _t, _t2, c.x, c.y,
                   env, outL, outR);
    else
        drumVoice(int(a.y), b.y, Bprog, L, _t, _t2, outL, outR);
    gl_FragColor = vec4(outL, outR, _t2, env);
}
)glsl";

// The synth globals, building blocks and voices with the probe's prelude and main, as one
// fragment unit.
std::string probeSource() {
  std::string globals = embedded::synth_globals;
  const size_t versionEnd = globals.find('\n');
  std::string source = "#version 130\n";
  source += kProbePrelude;
  source += globals.substr(versionEnd + 1);
  source += embedded::synth_blocks;
  source += embedded::synth_voices;
  source += kProbeMain;
  return source;
}

std::vector<VoiceResult> evaluate(const std::vector<VoiceCall>& calls) {
  std::vector<std::vector<Vec4>> rows;
  for (const VoiceCall& call : calls) {
    rows.push_back({
        Vec4{call.drum ? 1.f : 0.f, static_cast<float>(call.id), call.Bprog, call.t},
        Vec4{call.t2, call.vel, call.L, call.rel},
        Vec4{call.B, call.Boff, call.env, call.aux},
        Vec4{call.BT, call.f, call.shiftBars, 0.f},
    });
  }
  static const std::string source = probeSource();
  std::vector<VoiceResult> results;
  for (const Vec4& out : evaluateProbe({}, source, rows)) results.push_back({out.x, out.y, out.z, out.w});
  return results;
}

const std::vector<int> kSynthIds = {92, 6, 23, 108, 118, 14, 42};
const std::vector<int> kDrumNumbers = {2, 5, 6, 7, 37, 38, 40, 42, 44};

// A short note of every voice, early enough that all of them sound.
VoiceCall soundingCall(bool drum, int id) {
  if (drum) return drumNote(id, 0.004f, 0.5f);
  VoiceCall call = synthNote(id, 0.03f, 0.0625f, 0.4f);
  if (id == 23) call = synthNote(id, 0.3f, 1.8f, 0.9f);  // past the pad's slow attack
  return call;
}

class SynthVoices : public ::testing::Test {
 protected:
  void SetUp() override { ensureGlContext(); }
};

TEST_F(SynthVoices, IdsWithoutAVoiceAreSilentAndKeepTheirTimes) {
  std::vector<VoiceCall> calls;
  for (int id : {0, 1, 5, 7, 91, 93, 121, 200}) calls.push_back(synthNote(id, 0.03f, 0.0625f, 0.4f));
  for (int id : {0, 1, 3, 4, 8, 36, 39, 41, 43, 45, 47}) calls.push_back(drumNote(id, 0.004f, 0.5f));
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < calls.size(); ++r) {
    SCOPED_TRACE(std::string(calls[r].drum ? "drum " : "synth ") + std::to_string(calls[r].id));
    EXPECT_EQ(results[r].left, 0.f);
    EXPECT_EQ(results[r].right, 0.f);
    EXPECT_EQ(results[r].t2, calls[r].t2);
    EXPECT_EQ(results[r].env, calls[r].env);
  }
}

TEST_F(SynthVoices, EveryVoiceSoundsAndStaysFiniteOverItsNote) {
  std::vector<VoiceCall> calls;
  std::vector<size_t> soundingRows;
  for (bool drum : {false, true}) {
    for (int id : drum ? kDrumNumbers : kSynthIds) {
      soundingRows.push_back(calls.size());
      calls.push_back(soundingCall(drum, id));
      // Across a long note, release included, and with the song's largest velocity.
      for (float Bprog = 0.0005f; Bprog < 2.f; Bprog += 0.0831f) {
        VoiceCall call = drum ? drumNote(id, Bprog, 2.f) : synthNote(id, Bprog, 1.2f, 0.8f);
        call.vel = 4.f;
        calls.push_back(call);
      }
    }
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < calls.size(); ++r) {
    SCOPED_TRACE(std::string(calls[r].drum ? "drum " : "synth ") + std::to_string(calls[r].id) +
                 " at Bprog " + std::to_string(calls[r].Bprog));
    EXPECT_TRUE(std::isfinite(results[r].left) && std::isfinite(results[r].right));
    EXPECT_LT(std::fabs(results[r].left), 20.f);
    EXPECT_LT(std::fabs(results[r].right), 20.f);
  }
  for (size_t r : soundingRows) {
    SCOPED_TRACE(std::string(calls[r].drum ? "drum " : "synth ") + std::to_string(calls[r].id));
    EXPECT_GT(std::fabs(results[r].left), 1e-4f);
    EXPECT_GT(std::fabs(results[r].right), 1e-4f);
  }
}

TEST_F(SynthVoices, NotesOutsideTheirSpanAreSilent) {
  std::vector<VoiceCall> calls;
  for (bool drum : {false, true}) {
    for (int id : drum ? kDrumNumbers : kSynthIds) {
      for (float Bprog : {-0.3f, -0.0001f, 0.f, 0.8625f, 1.f}) {
        calls.push_back(drum ? drumNote(id, Bprog, 0.8625f) : synthNote(id, Bprog, 0.0625f, 0.8f));
      }
    }
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < calls.size(); ++r) {
    SCOPED_TRACE(std::string(calls[r].drum ? "drum " : "synth ") + std::to_string(calls[r].id) +
                 " at Bprog " + std::to_string(calls[r].Bprog));
    EXPECT_EQ(results[r].left, 0.f);
    EXPECT_EQ(results[r].right, 0.f);
  }
}

// The right channel of a voice is its left channel at the right-channel time, with the
// envelopes (functions of Bprog) unchanged.
TEST_F(SynthVoices, RightChannelIsTheLeftChannelAtTheRightChannelTime) {
  struct Case {
    bool drum;
    int id;
    float rightLag;  // seconds behind _t; for drums the _t2 handed in
  };
  const std::vector<Case> cases = {
      {false, 92, 1.3f},  {false, 6, 0.02f},  {false, 108, 0.02f}, {false, 23, 0.0002f},
      {false, 118, 0.0002f}, {false, 14, 0.0002f}, {false, 42, 0.0002f},
      {true, 5, 0.0002f}, {true, 7, 0.0002f}, {true, 37, 0.0002f}, {true, 38, 0.0002f},
      {true, 40, 0.0002f}, {true, 42, 0.0002f},
  };
  std::vector<VoiceCall> calls;
  for (const Case& c : cases) {
    for (float Bprog : {0.011f, 0.027f, 0.043f}) {
      VoiceCall call = c.drum ? drumNote(c.id, Bprog, 0.5f) : synthNote(c.id, Bprog, 0.0625f, 0.4f);
      if (c.id == 23) call = synthNote(c.id, Bprog + 0.3f, 1.8f, 0.9f);
      if (c.id == 92) call = synthNote(c.id, Bprog + 0.3f, 1.8f, 2.3f);
      call.t2 = call.t - 0.0002f;
      VoiceCall atRightTime = call;
      atRightTime.t = call.t - c.rightLag;
      atRightTime.t2 = atRightTime.t - 0.0002f;
      calls.push_back(call);
      calls.push_back(atRightTime);
    }
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < calls.size(); r += 2) {
    SCOPED_TRACE(std::string(calls[r].drum ? "drum " : "synth ") + std::to_string(calls[r].id) +
                 " at Bprog " + std::to_string(calls[r].Bprog));
    const float lag = calls[r].t - calls[r + 1].t;
    if (!calls[r].drum) {
      EXPECT_NEAR(results[r].t2, calls[r].t - lag, 1e-6f) << "right-channel time";
    }
    EXPECT_NEAR(results[r].right, results[r + 1].left, 2e-4f);
  }
  // The channels do differ somewhere (a clipped voice may agree at single positions).
  for (size_t first = 0; first < calls.size(); first += 6) {
    float largest = 0.f;
    for (size_t r = first; r < first + 6; r += 2) largest = std::max(largest, std::fabs(results[r].left - results[r].right));
    EXPECT_GT(largest, 1e-5f) << "channels of " << (calls[first].drum ? "drum " : "synth ") << calls[first].id;
  }
}

TEST_F(SynthVoices, MelodyReplacesTheNoteEnvelopeWithASlowerRelease) {
  struct Case {
    float Bprog, B, Boff, rel;
  };
  const std::vector<Case> cases = {
      {0.5f, 0.5f, 3.3f, 2.3f},     // before the release: 1
      {2.f, 2.f, 3.f, 2.f},         // half-way through the release
      {2.5f, 2.5f, 3.f, 2.f},       // three quarters
      {0.0005f, 0.0005f, 3.f, 2.f}, // half-way up the note's start
      {1.2f, 6.5f, 8.f, 2.3f},      // a module that began 5.3 bars earlier
  };
  std::vector<VoiceCall> calls;
  for (const Case& c : cases) {
    VoiceCall call = synthNote(92, c.Bprog, 1.f, c.rel);
    call.B = c.B;
    call.Boff = c.Boff;
    calls.push_back(call);
  }
  // Every other voice keeps the driver's envelope.
  for (int id : kSynthIds) {
    if (id != 92) calls.push_back(synthNote(id, 0.03f, 0.0625f, 0.4f));
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < cases.size(); ++r) {
    const Case& c = cases[r];
    const double u = std::clamp((c.B - (c.Boff - c.rel)) / c.rel, 0.f, 1.f);
    const double release = 1. - u * u * (3. - 2. * u);
    const double v = std::clamp(c.Bprog / 1e-3, 0., 1.);
    const double expected = v * v * (3. - 2. * v) * std::pow(release, 0.3);
    EXPECT_NEAR(results[r].env, expected, 1e-5) << "case " << r;
  }
  EXPECT_NEAR(results[1].env, std::pow(0.5, 0.3), 1e-5);
  for (size_t r = cases.size(); r < calls.size(); ++r) EXPECT_EQ(results[r].env, calls[r].env) << calls[r].id;
}

TEST_F(SynthVoices, LeadFallsSilentAfterFourTenthsOfABar) {
  std::vector<VoiceCall> calls;
  for (float Bprog : {0.4f, 0.41f, 0.55f, 0.8f, 1.7f}) {
    calls.push_back(synthNote(42, Bprog, 0.0625f, 0.8f));  // a note of this song
    calls.push_back(synthNote(42, Bprog, 1.5f, 0.8f));     // and a long one
  }
  calls.push_back(synthNote(42, 0.3f, 1.5f, 0.8f));  // still sounding before 0.4 bars
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r + 1 < calls.size(); ++r) {
    EXPECT_EQ(results[r].left, 0.f) << "Bprog " << calls[r].Bprog << " L " << calls[r].L;
    EXPECT_EQ(results[r].right, 0.f) << "Bprog " << calls[r].Bprog << " L " << calls[r].L;
  }
  EXPECT_GT(std::fabs(results.back().left), 1e-3f);
}

// Where only one echo tap sounds, the voice is that tap's gain times its first tap at the
// tap's delay earlier (times the outer envelopes' ratio).
TEST_F(SynthVoices, EchoTapsRepeatTheToneLaterAndQuieter) {
  struct Case {
    int id;
    float Bprog, length, rel;
    float delay, expectedFactor;
  };
  const std::vector<Case> cases = {
      // Synth 14, song-length note: tap 0 ends at 0.07125 bars, tap 1 starts at 0.063.
      {14, 0.1f, 0.0625f, 0.4f, 0.063f, 0.41f},
      {14, 0.2f, 0.0625f, 0.4f, 0.189f, 0.069f},
      // Synth 42: tap 0 ends at 0.1325 bars; at 0.25 the outer envelope is 0.75 against 1.
      {42, 0.25f, 0.0625f, 0.8f, 0.2f, 0.3f * 0.75f},
  };
  std::vector<VoiceCall> calls;
  for (const Case& c : cases) {
    VoiceCall call = synthNote(c.id, c.Bprog, c.length, c.rel);
    calls.push_back(call);
    call.shiftBars = c.delay;
    calls.push_back(call);
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("synth " + std::to_string(cases[k].id) + " at Bprog " + std::to_string(cases[k].Bprog));
    const VoiceResult& echoed = results[2 * k];
    const VoiceResult& first = results[2 * k + 1];
    EXPECT_GT(std::fabs(first.left), 1e-3f);
    EXPECT_NEAR(echoed.left, cases[k].expectedFactor * first.left, 1e-4f * std::fabs(first.left) + 1e-6f);
    EXPECT_NEAR(echoed.right, cases[k].expectedFactor * first.right, 1e-4f * std::fabs(first.right) + 1e-6f);
  }
}

TEST_F(SynthVoices, VelocityActsOnlyWhereTheVoiceUsesIt) {
  std::vector<VoiceCall> calls;
  auto withVelocity = [](VoiceCall call, float vel) {
    call.vel = vel;
    return call;
  };
  // 118 and 108 play the bass patterns at velocity 4.
  for (float Bprog : {0.01f, 0.05f, 0.2f}) {
    calls.push_back(withVelocity(synthNote(118, Bprog, 0.25f, 0.04f), 1.f));
    calls.push_back(withVelocity(synthNote(118, Bprog, 0.25f, 0.04f), 4.f));
    calls.push_back(withVelocity(synthNote(108, Bprog, 0.25f, 0.5f), 1.f));
    calls.push_back(withVelocity(synthNote(108, Bprog, 0.25f, 0.5f), 4.f));
  }
  // Synth 6: velocity 4 stretches every attack four times, so position 4b at velocity 4
  // has the envelopes of position b at velocity 1.
  const size_t chorusRows = calls.size();
  for (float Bprog : {0.01f, 0.025f, 0.04f}) {
    VoiceCall slow = withVelocity(synthNote(6, 4.f * Bprog, 0.875f, 0.4f), 4.f);
    VoiceCall fast = withVelocity(synthNote(6, Bprog, 0.875f, 0.4f), 1.f);
    fast.t = slow.t;
    fast.t2 = slow.t2;
    calls.push_back(fast);
    calls.push_back(slow);
  }
  // And at one position the velocity does change synth 6 (its attacks still rise).
  const size_t samePositionRow = calls.size();
  calls.push_back(withVelocity(synthNote(6, 0.04f, 0.875f, 0.4f), 1.f));
  calls.push_back(withVelocity(synthNote(6, 0.04f, 0.875f, 0.4f), 4.f));

  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < chorusRows; r += 4) {
    SCOPED_TRACE("Bprog " + std::to_string(calls[r].Bprog));
    EXPECT_GT(std::fabs(results[r].left), 1e-3f);
    EXPECT_NEAR(results[r + 1].left, 4.f * results[r].left, 1e-5f);
    EXPECT_NEAR(results[r + 1].right, 4.f * results[r].right, 1e-5f);
    EXPECT_GT(std::fabs(results[r + 2].left), 1e-3f);
    EXPECT_EQ(results[r + 3].left, results[r + 2].left);
    EXPECT_EQ(results[r + 3].right, results[r + 2].right);
  }
  for (size_t r = chorusRows; r < samePositionRow; r += 2) {
    SCOPED_TRACE("synth 6 at Bprog " + std::to_string(calls[r].Bprog));
    EXPECT_GT(std::fabs(results[r].left), 1e-3f);
    EXPECT_NEAR(results[r + 1].left, results[r].left, 1e-4f);
    EXPECT_NEAR(results[r + 1].right, results[r].right, 1e-4f);
  }
  EXPECT_GT(std::fabs(results[samePositionRow].left - results[samePositionRow + 1].left), 1e-3f);
}

TEST_F(SynthVoices, SecondBassIsHeldAtSixteenKilohertz) {
  std::vector<VoiceCall> calls;
  for (float offset : {0.f, 2e-5f, -2e-5f, 1.f / 16000.f}) {
    VoiceCall call = synthNote(118, 0.05f, 0.25f, 0.04f);
    call.t = 0.1f + offset;
    call.t2 = 0.1f + offset - 0.0002f;
    calls.push_back(call);
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  EXPECT_EQ(results[1].left, results[0].left);
  EXPECT_EQ(results[2].left, results[0].left);
  EXPECT_NE(results[3].left, results[0].left);
}

TEST_F(SynthVoices, DrumVelocityScaling) {
  struct Case {
    int id;
    double power;  // the drum scales as vel^power
  };
  const std::vector<Case> cases = {{7, 1}, {38, 1}, {40, 1}, {42, 1}, {44, 1}, {6, 2}};
  std::vector<VoiceCall> calls;
  for (const Case& c : cases) {
    for (float vel : {1.f, 0.5f}) {
      VoiceCall call = drumNote(c.id, 0.004f, 0.5f);
      call.vel = vel;
      calls.push_back(call);
    }
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("drum " + std::to_string(cases[k].id));
    const float factor = static_cast<float>(std::pow(0.5, cases[k].power));
    EXPECT_GT(std::fabs(results[2 * k].left), 1e-3f);
    EXPECT_NEAR(results[2 * k + 1].left, factor * results[2 * k].left, 1e-5f);
    EXPECT_NEAR(results[2 * k + 1].right, factor * results[2 * k].right, 1e-5f);
  }
}

TEST_F(SynthVoices, DrumChannelRules) {
  std::vector<VoiceCall> calls;
  // Drum 44: both channels at _t, whatever _t2 says.
  for (float Bprog : {0.001f, 0.003f, 0.02f}) calls.push_back(drumNote(44, Bprog, 0.5f));
  // Drum 6: the right channel uses its own offsets from _t, not _t2; two different _t2.
  for (float Bprog : {0.002f, 0.008f, 0.015f}) {
    VoiceCall call = drumNote(6, Bprog, 0.1f);
    calls.push_back(call);
    call.t2 = call.t - 0.01f;
    calls.push_back(call);
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_GT(std::fabs(results[r].left), 1e-3f);
    EXPECT_EQ(results[r].right, results[r].left);
  }
  for (size_t r = 3; r < calls.size(); r += 2) {
    SCOPED_TRACE("drum 6 at Bprog " + std::to_string(calls[r].Bprog));
    EXPECT_GT(std::fabs(results[r].left), 1e-4f);
    EXPECT_EQ(results[r + 1].left, results[r].left);
    EXPECT_EQ(results[r + 1].right, results[r].right);
    EXPECT_NE(results[r].right, results[r].left);
  }
}

TEST_F(SynthVoices, ClosedHatEndsAfterSixtyMilliseconds) {
  std::vector<VoiceCall> calls;
  for (float seconds : {0.0605f, 0.08f, 0.2f}) calls.push_back(drumNote(6, seconds / kSecondsPerBar, 0.2f));
  calls.push_back(drumNote(6, 0.05f / kSecondsPerBar, 0.2f));  // the noise layer still sounds at 50 ms
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(results[r].left, 0.f) << calls[r].t;
    EXPECT_EQ(results[r].right, 0.f) << calls[r].t;
  }
  EXPECT_GT(std::fabs(results[3].left), 1e-5f);
}

// Between 32 and 60 ms only drum 6's noise layer sounds; its right channel is the left
// channel's noise 1.27 ms earlier under the envelope of the present time.
TEST_F(SynthVoices, ClosedHatNoiseLayerLagsOnTheRight) {
  auto noiseEnvelope = [](float t) { return 1.f - std::clamp(19.6078f * t - 0.1765f, 0.f, 1.f); };
  std::vector<VoiceCall> calls;
  for (float seconds : {0.038f, 0.045f, 0.052f}) {
    calls.push_back(drumNote(6, seconds / kSecondsPerBar, 0.2f));
    VoiceCall earlier = drumNote(6, seconds / kSecondsPerBar, 0.2f);
    earlier.t = calls.back().t - 0.00127f;
    calls.push_back(earlier);
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < calls.size(); r += 2) {
    SCOPED_TRACE("at " + std::to_string(calls[r].t) + " s");
    const float now = results[r].right / noiseEnvelope(calls[r].t);
    const float before = results[r + 1].left / noiseEnvelope(calls[r + 1].t);
    EXPECT_GT(std::fabs(before), 1e-4f);
    EXPECT_NEAR(now, before, 1e-4f * std::fabs(before));
  }
}

// Drum 2's channels differ only in the late decay (plus a metal-noise term far below
// hearing), so they agree while the burst holds and then part by exp(4 (_t - _t2)).
TEST_F(SynthVoices, NoiseBurstChannelsPartOnlyInTheDecay) {
  std::vector<VoiceCall> calls;
  for (float seconds : {0.003f, 0.05f, 0.2f, 0.3f, 0.6f}) {
    VoiceCall call = drumNote(2, seconds / kSecondsPerBar, 0.73f + 0.25f);
    call.vel = 0.3f;
    calls.push_back(call);
  }
  const std::vector<VoiceResult> results = evaluate(calls);
  for (size_t r = 0; r < calls.size(); ++r) {
    SCOPED_TRACE("at " + std::to_string(calls[r].t) + " s");
    EXPECT_GT(std::fabs(results[r].left), 1e-5f);
    if (calls[r].t < 0.25f) {
      EXPECT_NEAR(results[r].right, results[r].left, 1e-7f);
    } else {
      const float ratio = std::exp(4.f * (calls[r].t - calls[r].t2));
      EXPECT_NEAR(results[r].right, ratio * results[r].left, 1e-6f);
      EXPECT_NE(results[r].right, results[r].left);
    }
  }
}

// The song's synthesizer over short spans: once the drum tracks have begun, the level jumps
// at the drum notes on the beat grid (the half bar in bars 4 to 7, the quarters from bar 8).
TEST(SongVoices, DrumsStrikeOnTheBeatGrid) {
  ensureGlContext();
  const char* const probeMain = R"glsl(
uniform float spanStart;
uniform float spanStep;
void main()
{
    Tsample = 1. / iSampleRate;
    gl_FragColor = vec4(mainSynth(spanStart + spanStep * float(probeRow())), 0., 1.);
}
)glsl";
  const std::string source = synthProbe({embedded::synth_globals, embedded::synth_blocks, embedded::synth_sequence,
                                          embedded::synth_voices, driverWithoutEntry()},
                                         probeMain);
  const GLuint program = linkTestProgram({source.c_str()});
  const GLuint songTexture = createSongDataTexture();
  // Root mean square over `count` samples every other frame from `start` seconds.
  auto level = [&](float start, int count) {
    const FloatImage image = drawProgramToFloat(program, count, 1, [&] {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, songTexture);
      glUniform1i(glGetUniformLocation(program, "iSequence"), 0);
      glUniform1f(glGetUniformLocation(program, "iSequenceWidth"), 39.0f);
      glUniform1f(glGetUniformLocation(program, "iSampleRate"), 44100.0f);
      glUniform1f(glGetUniformLocation(program, "spanStart"), start);
      glUniform1f(glGetUniformLocation(program, "spanStep"), 2.0f / 44100.0f);
    });
    double sum = 0.;
    for (const Vec4& p : image.pixels) sum += p.x * p.x + p.y * p.y;
    return std::sqrt(sum / (2. * count));
  };
  const int count = 441;  // 20 ms
  for (double bar : {4.5, 8.25, 8.5}) {
    SCOPED_TRACE("bar " + std::to_string(bar));
    const float onset = static_cast<float>(bar / 0.5667);
    const double before = level(onset - 0.02f, count);
    const double after = level(onset, count);
    EXPECT_GT(before, 0.005) << "the synth tracks sound before the drum";
    EXPECT_GT(after, 3. * before);
  }
  glDeleteTextures(1, &songTexture);
}

}  // namespace
