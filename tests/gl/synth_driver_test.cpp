// The sequencer and mixer on the GPU over the real song, with tracing voices in place of
// the song's: which notes reach a voice at a time, the gate, the sidechain and the mix. The
// production runs the mixer expanded from the song data (mixer.glsl) instead of the
// driver's track loop; the last test holds that both give the same words with the song's
// voices, so that what these tests find of the driver's mix holds for the production's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "tests/gl/synth_test_support.h"
#include "tools/files/pcm_comparison.h"

namespace {

// Voices that answer only for the traced synth id or drum number (-2: every one): they
// count their calls, keep the last note position (or -100 once any call came from outside
// the note's gate, 0 < Bprog < L) and sound a constant 1 (a traced synth voice also sets its
// envelope to 1).
const char* const kTracingVoices = R"glsl(
uniform int traceSyn;
uniform int traceDrum;
float traceCalls;
float traceBprog;
bool traceOutsideGate;

void traceCall(float Bprog, float L)
{
    traceCalls += 1.;
    traceBprog = Bprog;
    if (!(Bprog > 0. && Bprog < L))
        traceOutsideGate = true;
}

void synthVoice(int syn, float f, float vel, float aux, float Bprog, float Bproc,
                float L, float tL, float rel, float _t, inout float _t2, float B,
                float Boff, inout float env, out float voiceL, out float voiceR)
{
    voiceL = 0.;
    voiceR = 0.;
    if (traceSyn == -2 || syn == traceSyn) {
        traceCall(Bprog, L);
        env = 1.;
        voiceL = 1.;
        voiceR = 1.;
    }
}

void drumVoice(int drum, float vel, float Bprog, float L, float _t, float _t2,
               out float drumL, out float drumR)
{
    drumL = 0.;
    drumR = 0.;
    if (traceDrum == -2 || drum == traceDrum) {
        traceCall(Bprog, L);
        drumL = 1.;
        drumR = 1.;
    }
}
)glsl";

const char* const kProbeMain = R"glsl(
uniform float probeTimes[32];
void main() {
    Tsample = 1. / 44100.;
    traceCalls = 0.;
    traceBprog = -1.;
    traceOutsideGate = false;
    vec2 s = mainSynth(probeTimes[probeRow()]);
    gl_FragColor = vec4(s, traceCalls, traceOutsideGate ? -100. : traceBprog);
}
)glsl";

constexpr float kBarsPerSecond = 0.5667f;
constexpr int kNone = -1;
constexpr int kEvery = -2;

struct Traced {
  float left, right, calls, lastBprog;
};

// The time in seconds at which the synth's position is (close to) `bars`.
float timeAtBar(double bars) { return static_cast<float>(bars / kBarsPerSecond); }
// The synth's position for that time, as the GPU computes it.
float barAt(float time) { return kBarsPerSecond * time; }

double satan(double a) { return 0.636 * std::atan(a); }

class SynthDriver : public testing::Test {
 protected:
  void SetUp() override {
    ensureGlContext();
    songTexture_ = createSongDataTexture();
    const std::string source =
        synthProbe({embedded::synth_globals, embedded::synth_blocks, embedded::synth_sequence, kTracingVoices,
                    driverWithoutEntry()},
                   kProbeMain);
    program_ = linkTestProgram({source.c_str()});
  }
  void TearDown() override { glDeleteTextures(1, &songTexture_); }

  std::vector<Traced> run(const std::vector<float>& times, int traceSyn, int traceDrum) {
    using Uniform1fv = void(APIENTRY*)(GLint, GLsizei, const GLfloat*);
    static auto uniform1fv = reinterpret_cast<Uniform1fv>(lookUpGlFunction("glUniform1fv"));
    FloatImage image = drawProgramToFloat(program_, static_cast<int>(times.size()), 1, [&] {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, songTexture_);
      glUniform1i(glGetUniformLocation(program_, "iSequence"), 0);
      glUniform1f(glGetUniformLocation(program_, "iSequenceWidth"), 39.0f);
      glUniform1f(glGetUniformLocation(program_, "iSampleRate"), 44100.0f);
      glUniform1i(glGetUniformLocation(program_, "traceSyn"), traceSyn);
      glUniform1i(glGetUniformLocation(program_, "traceDrum"), traceDrum);
      uniform1fv(glGetUniformLocation(program_, "probeTimes"), static_cast<GLsizei>(times.size()), times.data());
    });
    std::vector<Traced> traced;
    for (const Vec4& p : image.pixels) traced.push_back({p.x, p.y, p.z, p.w});
    return traced;
  }

  GLuint songTexture_ = 0;
  GLuint program_ = 0;
};

}  // namespace

TEST_F(SynthDriver, DrumReleaseCarriesOverToTheNextModule) {
  // Track 9 at bar 8.12 and 8.13: the module of bar 7 (pattern 9) is still releasing and is
  // processed first; its last note (drum 40, release 0) leaves release 0 for the module of
  // bar 8, so its drum-37 note (0 to 0.125, own release 0.02) leaves the window at 0.125.
  const std::vector<float> times = {timeAtBar(8.06), timeAtBar(8.12), timeAtBar(8.13), timeAtBar(8.14)};
  const std::vector<Traced> traced = run(times, kNone, 37);
  ASSERT_EQ(traced.size(), times.size());
  EXPECT_EQ(traced[0].calls, 1);
  EXPECT_EQ(traced[1].calls, 1);
  EXPECT_NEAR(traced[1].lastBprog, barAt(times[1]) - 8.0f, 1e-6);
  EXPECT_EQ(traced[2].calls, 0) << "the note must leave the window at B = 0.125";
  EXPECT_EQ(traced[3].calls, 0);
  EXPECT_GT(traced[1].right, 0.0f);
  EXPECT_EQ(traced[2].left, 0.0f);
  EXPECT_EQ(traced[2].right, 0.0f);
}

TEST_F(SynthDriver, NotesBeforeTheFirstModuleContributeExactlyZero) {
  struct Row {
    int syn, drum;
    double silentBar, soundingBar;
  };
  const Row rows[] = {
      {42, kNone, 39.9, 40.01},   // track 6 starts at bar 40
      {92, kNone, 15.99, 16.01},  // track 0 starts at bar 16
      {kNone, 40, 4.3, 4.51},     // track 9 starts at bar 4, its first note at 4.5
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.silentBar);
    const std::vector<Traced> traced = run({timeAtBar(row.silentBar), timeAtBar(row.soundingBar)}, row.syn, row.drum);
    EXPECT_EQ(traced[0].calls, 0);
    EXPECT_EQ(traced[0].left, 0.0f);
    EXPECT_EQ(traced[0].right, 0.0f);
    EXPECT_EQ(traced[1].calls, 1);
    EXPECT_GT(traced[1].left, 0.0f);
  }
}

TEST_F(SynthDriver, NotesAfterTheLastReleaseContributeExactlyZero) {
  // Track 0's last note ends at bar 40; its release of 2.3 bars runs out at 42.3.
  const std::vector<Traced> traced = run({timeAtBar(42.25), timeAtBar(42.35), timeAtBar(50.0)}, 92, kNone);
  EXPECT_EQ(traced[0].calls, 1);
  EXPECT_GT(traced[0].left, 0.0f);
  for (int k : {1, 2}) {
    EXPECT_EQ(traced[k].calls, 0) << k;
    EXPECT_EQ(traced[k].left, 0.0f) << k;
    EXPECT_EQ(traced[k].right, 0.0f) << k;
  }
}

TEST_F(SynthDriver, EverythingFallsSilentFromBar56Point8) {
  // The last sound is drum 2's release in track 8, to bar 56.73.
  const std::vector<float> times = {timeAtBar(56.7), timeAtBar(56.8), timeAtBar(57.0), 100.5f, 110.0f, 118.9f};
  const std::vector<Traced> traced = run(times, kEvery, kEvery);
  EXPECT_GT(traced[0].calls, 0);
  EXPECT_GT(traced[0].left, 0.0f);
  for (size_t k = 1; k < times.size(); ++k) {
    SCOPED_TRACE(times[k]);
    EXPECT_EQ(traced[k].calls, 0);
    EXPECT_EQ(traced[k].left, 0.0f);
    EXPECT_EQ(traced[k].right, 0.0f);
  }
}

TEST_F(SynthDriver, VoicesSeeOnlyNotesInsideTheirGate) {
  // Over stretches of the song, including note starts, ends and releases, no voice is
  // called for a note outside 0 < Bprog < L.
  std::vector<float> times;
  for (int k = 0; k < 32; ++k) times.push_back(timeAtBar(k < 16 ? 8.0 + k * 0.0313 : 40.0 + (k - 16) * 0.0313));
  float calls = 0;
  for (const Traced& t : run(times, kEvery, kEvery)) {
    calls += t.calls;
    EXPECT_NE(t.lastBprog, -100.0f) << "a voice was called outside its gate";
  }
  EXPECT_GT(calls, 32);
}

TEST_F(SynthDriver, DrumZeroDucksTheSynthTracksOnly) {
  // Track 3 (synth 108) sounds two or three notes around bar 8: the first note of the module
  // of bar 8 and the releasing last notes of the module of bar 4. Track 9's drum-0 note (0
  // to 0.0625, velocity 1) ducks the synth part by (Bprog / L)^8 after its first 0.0001 bars.
  const float level = 0.79980469f;  // trk_norm of track 3
  for (double bar : {7.9, 8.00005, 8.01, 8.03, 8.05, 8.07}) {
    SCOPED_TRACE(bar);
    const float time = timeAtBar(bar);
    const Traced t = run({time}, 108, kNone)[0];
    const double bprog = static_cast<double>(barAt(time) - 8.0f);
    double sidechain = 1.0;
    if (bprog > 0) {
      sidechain = std::min(1.0, 1.0 - (std::clamp(10000.0 * bprog, 0.0, 1.0) - std::pow(bprog / 0.0625, 8)));
    }
    const double expected = 0.35 * sidechain * satan(t.calls * level * satan(1.0));
    EXPECT_GE(t.calls, 2);
    EXPECT_NEAR(t.left, expected, 2e-6 + 1e-4 * expected);
    EXPECT_EQ(t.left, t.right);
  }
  // A drum at the same moment is not ducked: the drum part alone.
  const Traced drum = run({timeAtBar(8.03)}, kNone, 37)[0];
  EXPECT_EQ(drum.calls, 1);
  EXPECT_NEAR(drum.left, 0.88 * satan(satan(1.0)), 1e-5);
}

TEST(SynthDriverMix, GivesTheProductionsWords) {
  // The four golden blocks (between them every track, voice and drum number), rendered by
  // the production's synthesizer and by the driver's own track loop with the same voices.
  ensureGlContext();
  const RunSettings saved = runSettings;
  runSettings.soundTextureSize = 128;
  runSettings.samplesPerBlock = 128 * 128;
  runSettings.mute = 0;
  const int blocks[] = {38, 59, 114, 190};
  constexpr size_t kBlockWords = 128 * 128 * 2;
  std::vector<int16_t> production;
  setUpSoundRenderer();
  for (int block : blocks) {
    renderSoundBlock(block);
    const int16_t* words = sampleBuffer() + block * kBlockWords;
    production.insert(production.end(), words, words + kBlockWords);
  }
  setUpSoundRendererWithSource(embedded::synth_source);
  for (size_t i = 0; i < std::size(blocks); ++i) {
    renderSoundBlock(blocks[i]);
    const int16_t* words = sampleBuffer() + blocks[i] * kBlockWords;
    const PcmDifference difference = comparePcm(words, production.data() + i * kBlockWords, kBlockWords);
    EXPECT_EQ(difference.differing, 0u) << "block " << blocks[i] << ": " << describePcmDifference(difference);
  }
  // Not silence: the comparison is of sound.
  size_t loud = 0;
  for (int16_t w : production) loud += w > 3000 || w < -3000;
  EXPECT_GT(loud, production.size() / 10);
  runSettings = saved;
  resetLoadProgress();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
