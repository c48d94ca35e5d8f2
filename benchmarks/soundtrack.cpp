// Seconds to render the whole soundtrack on the headless context, per block size, and the
// factor against the 100 s the production plays (render seconds / 100: below 1 is faster
// than real time).
//
//   bench_soundtrack [--benchmark_filter=...]
//
// Each case renders every block of the SampleBuffer once (one iteration; the whole song
// takes minutes on a software GL). "song" is the production's synthesizer; "sequencer"
// is the same program with voices that cost nothing, the cost of the note windows, gates
// and mix alone. Counters: setup_s (upload, target, compile and link), song_s (all blocks) and
// x_realtime (song_s / 100); the label is the SHA-256 of the whole SampleBuffer, which must not
// change when the synthesizer is only made faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/sound_renderer.h"
#include "audio/synth_program_source.h"
#include "base/load_progress.h"
#include "base/run_settings.h"
#include "embedded_shaders.h"
#include "gl/gl_api.h"
#include "tools/capture/headless_gl_context.h"
#include "tools/files/pcm_digest.h"

namespace {

// Voices that cost nothing and sound far below one step of 16 bits, but that depend on the
// note, so that the compiler cannot fold the sequencer away.
const char* const kInaudibleVoices = R"glsl(
void synthVoice(int syn, float f, float vel, float aux, float Bprog, float Bproc,
                float L, float tL, float rel, float _t, inout float _t2, float B,
                float Boff, inout float env, out float voiceL, out float voiceR)
{
    voiceL = 1e-9 * f * Bprog;
    voiceR = voiceL;
}
void drumVoice(int drum, float vel, float Bprog, float L, float _t, float _t2,
               out float drumL, out float drumR)
{
    drumL = 1e-9 * vel * Bprog;
    drumR = drumL;
}
)glsl";

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void renderSoundtrack(benchmark::State& state, bool withVoices) {
  const int side = static_cast<int>(state.range(0));
  std::string error;
  if (!createHeadlessGlContext(64, 36, &error)) {
    state.SkipWithError(("no headless GL: " + error).c_str());
    return;
  }
  static const std::string sequencerOnly =
      songSynthesizerSource(std::string(embedded::synth_globals) + embedded::synth_blocks + embedded::synth_sequence +
                            kInaudibleVoices + embedded::synth_driver);
  static const std::string production = songSynthesizerSource();
  setSoundBlockSide(runSettings, side);
  runSettings.mute = 0;
  for (auto _ : state) {
    resetLoadProgress();
    auto start = std::chrono::steady_clock::now();
    setUpSoundRendererWithSource(withVoices ? production.c_str() : sequencerOnly.c_str());
    glFinish();
    const double setup = secondsSince(start);
    start = std::chrono::steady_clock::now();
    for (int b = 0; b < soundBlockCount(); ++b) renderSoundBlock(b);
    const double song = secondsSince(start);
    state.SetIterationTime(song);
    state.counters["setup_s"] = setup;
    state.counters["song_s"] = song;
    state.counters["x_realtime"] = song / kSoundDuration;
    state.counters["blocks"] = soundBlockCount();
    state.SetLabel("sha256 " + pcmSha256Hex(sampleBuffer(), static_cast<size_t>(soundTotalFrames()) * kSoundChannelCount));
  }
}

void song(benchmark::State& state) { renderSoundtrack(state, true); }
void sequencer(benchmark::State& state) { renderSoundtrack(state, false); }

}  // namespace

BENCHMARK(song)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(sequencer)->Arg(512)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
