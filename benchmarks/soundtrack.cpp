// Seconds to render the whole soundtrack on the headless context, per block size, and the
// factor against the 100 s the production plays (render seconds / 100: below 1 is faster
// than real time).
//
//   bench_soundtrack [--benchmark_filter=...]
//
// Each case renders every block of the SampleBuffer once (one iteration; the whole song
// takes minutes on a software GL). "song" is the production's synthesizer; "sequencer"
// is the same program with voices that cost nothing, the cost of the note windows, gates
// and mix alone; "song_in_two_parts" the production's synthesizer as the loader draws it when
// it is built side by side, its synth tracks and then its drums and mix. Counters: setup_s
// (upload, target, compile and link), song_s (all blocks), cpu_s (the process's processor
// seconds over them, steadier than song_s on a busy machine) and x_realtime (song_s / 100);
// the label is the SHA-256 of the whole SampleBuffer, which must not
// change when the synthesizer is only made faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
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
void synthTrackPrologue(int syn)
{
}
)glsl";

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

enum class Synthesizer { Song, Sequencer, SongInTwoParts };

void setUpRenderer(Synthesizer synthesizer) {
  static const std::string sequencerOnly =
      songSynthesizerSource(std::string(embedded::synth_globals) + embedded::synth_blocks + embedded::synth_sequence +
                            kInaudibleVoices + embedded::synth_driver);
  static const SynthesizerSources production = songSynthesizerSources();
  switch (synthesizer) {
    case Synthesizer::Song:
      setUpSoundRendererWithSource(production.whole.c_str());
      break;
    case Synthesizer::Sequencer:
      setUpSoundRendererWithSource(sequencerOnly.c_str());
      break;
    case Synthesizer::SongInTwoParts:
      setUpSoundRendererWithParts(compileAndLinkSynthesizer(production.synthTracks.c_str()),
                                  compileAndLinkSynthesizer(production.drumsAndMix.c_str()));
      break;
  }
}

void renderSoundtrack(benchmark::State& state, Synthesizer synthesizer) {
  const int side = static_cast<int>(state.range(0));
  std::string error;
  if (!createHeadlessGlContext(64, 36, &error)) {
    state.SkipWithError(("no headless GL: " + error).c_str());
    return;
  }
  setSoundBlockSide(runSettings, side);
  runSettings.mute = 0;
  for (auto _ : state) {
    resetLoadProgress();
    auto start = std::chrono::steady_clock::now();
    setUpRenderer(synthesizer);
    glFinish();
    const double setup = secondsSince(start);
    start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    renderSoundBlocks(0, soundBlockCount());
    const double song = secondsSince(start);
    state.counters["cpu_s"] = processCpuSeconds() - cpuStart;
    state.SetIterationTime(song);
    state.counters["setup_s"] = setup;
    state.counters["song_s"] = song;
    state.counters["x_realtime"] = song / kSoundDuration;
    state.counters["blocks"] = soundBlockCount();
    state.SetLabel("sha256 " + pcmSha256Hex(sampleBuffer(), static_cast<size_t>(soundTotalFrames()) * kSoundChannelCount));
  }
}

void song(benchmark::State& state) { renderSoundtrack(state, Synthesizer::Song); }
void sequencer(benchmark::State& state) { renderSoundtrack(state, Synthesizer::Sequencer); }
void song_in_two_parts(benchmark::State& state) { renderSoundtrack(state, Synthesizer::SongInTwoParts); }

}  // namespace

BENCHMARK(song)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(song_in_two_parts)->Arg(128)->Arg(512)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(sequencer)->Arg(512)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
