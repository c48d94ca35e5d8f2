// Cost of each song voice: the whole soundtrack rendered with one voice sounding at a time
// (every other synth id and drum number silenced in a benchmark-only copy of the
// synthesizer), against a run in which no voice sounds, the sequencer alone and the shipped
// synthesizer.
//
//   bench_soundtrack_voices [--block=S] [--benchmark_filter=...]
//
// S is the side of the square sound block (default 512). Each run renders every block of
// the song once; "song_x_realtime" is the song's length over the elapsed time it took,
// "cpu_s" the CPU seconds of all the process's threads (the rasterizer's included), and
// "voice_cpu_s" a solo run's (or the sequencer's) CPU seconds less those of the run in which
// no voice sounds (which runs first). That run compiles to what every solo run keeps too
// (the draws, the read-back and the conversion): a solo run lets the compiler drop the
// tracks of the other voices, so that subtracting the sequencer-only run, which keeps every
// track's note loop, would take away work the solo run never did. On a shared machine the
// CPU figures are the steadier ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "audio/synth_program_source.h"
#include "base/run_settings.h"
#include "embedded_shaders.h"
#include "tools/capture/headless_gl_context.h"

namespace {

int blockSide = 512;
double silentCpuSeconds = -1.;  // the CPU time of the run in which no voice sounds, once it has run

// CPU seconds used so far by every thread of the process, the software rasterizer's
// included: the work done, which other programs on the machine do not change as much as
// they change the elapsed time.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Replaces the single occurrence of `from` in `text` by `to`; aborts if it is not there
// exactly once, since the solo wrapper would otherwise measure the wrong thing.
std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    std::fprintf(stderr, "bench_soundtrack_voices: '%s' must occur once in the voices\n", from.c_str());
    std::exit(1);
  }
  return text.replace(at, from.size(), to);
}

// Solo choice for "no voice" and for "every id answers with a trivial value".
constexpr int kNoId = -1;
constexpr int kEveryId = -2;

// The synthesizer with only synth id `soloSynth` and drum number `soloDrum` sounding. The
// voices' dispatch functions are renamed and wrapped by ones that pass only the chosen id
// on; the sequencer, gate and mix are the shipped ones. With kEveryId every note yields a
// value that costs nothing but keeps the window searches and the mix alive (with silent
// voices the compiler would drop them), which measures the sequencer alone. Every variant
// goes through the production's mixer, where each track's voice is a constant.
std::string soloSynthesizer(int soloSynth, int soloDrum) {
  std::string voices = embedded::synth_voices;
  voices = replaceOnce(voices, "void synthVoice(", "void allSynthVoices(");
  voices = replaceOnce(voices, "void drumVoice(", "void allDrumVoices(");
  const std::string wrapper =
      "const int soloSynth = " + std::to_string(soloSynth) + ";\n"
      "const int soloDrum = " + std::to_string(soloDrum) + ";\n"
      "const int everyId = " + std::to_string(kEveryId) + ";\n"
      R"glsl(
void synthVoice(int syn, float f, float vel, float aux, float Bprog, float Bproc,
                float L, float tL, float rel, float _t, inout float _t2, float B,
                float Boff, inout float env, out float voiceL, out float voiceR)
{
    voiceL = 0.;
    voiceR = 0.;
    if (syn == soloSynth)
        allSynthVoices(syn, f, vel, aux, Bprog, Bproc, L, tL, rel, _t, _t2, B, Boff, env,
                       voiceL, voiceR);
    else if (soloSynth == everyId)
        voiceL = voiceR = 1e-4 * Bprog;
}

void drumVoice(int drum, float vel, float Bprog, float L, float _t, float _t2,
               out float drumL, out float drumR)
{
    drumL = 0.;
    drumR = 0.;
    if (drum == soloDrum)
        allDrumVoices(drum, vel, Bprog, L, _t, _t2, drumL, drumR);
    else if (soloDrum == everyId)
        drumL = drumR = 1e-4 * Bprog;
}
)glsl";
  return songSynthesizerSource(std::string(embedded::synth_globals) + embedded::synth_blocks +
                               embedded::synth_sequence + voices + wrapper + embedded::synth_driver);
}

// Renders every block of the song with `source`; returns the CPU seconds it took (0 on
// error).
double renderWholeSong(benchmark::State& state, const std::string& source) {
  std::string error;
  if (!createHeadlessGlContext(64, 36, &error)) {
    state.SkipWithError(("no headless OpenGL: " + error).c_str());
    return 0.;
  }
  setSoundBlockSide(runSettings, blockSide);
  runSettings.mute = 0;
  setUpSoundRendererWithSource(source.c_str());
  renderSoundBlock(0);  // the first draw finishes compiling the program; not timed

  double seconds = 0.;
  double cpuSeconds = 0.;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    renderSoundBlocks(0, soundBlockCount());
    cpuSeconds = processCpuSeconds() - cpuStart;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  const double songSeconds = static_cast<double>(soundTotalFrames()) / kSoundSampleRate;
  state.counters["song_s"] = songSeconds;
  state.counters["song_x_realtime"] = seconds > 0. ? songSeconds / seconds : 0.;
  state.counters["block"] = blockSide;
  state.counters["cpu_s"] = cpuSeconds;
  return cpuSeconds;
}

struct Variant {
  std::string name;
  int soloSynth;
  int soloDrum;
};

void registerVariants() {
  std::vector<Variant> variants = {{"no_voice", kNoId, kNoId}, {"sequencer_only", kEveryId, kEveryId}};
  for (int id : {92, 6, 23, 108, 118, 14, 42}) variants.push_back({"synth_" + std::to_string(id), id, kNoId});
  for (int id : {2, 5, 6, 7, 37, 38, 40, 42, 44}) variants.push_back({"drum_" + std::to_string(id), kNoId, id});

  benchmark::RegisterBenchmark("SoundtrackVoices/all_voices", [](benchmark::State& state) {
    renderWholeSong(state, songSynthesizerSource());
  })->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  for (const Variant& v : variants) {
    const std::string source = soloSynthesizer(v.soloSynth, v.soloDrum);
    const bool baseline = v.soloSynth == kNoId && v.soloDrum == kNoId;
    benchmark::RegisterBenchmark(("SoundtrackVoices/" + v.name).c_str(), [source, baseline](benchmark::State& state) {
      const double cpuSeconds = renderWholeSong(state, source);
      if (baseline) {
        silentCpuSeconds = cpuSeconds;
      } else if (silentCpuSeconds >= 0.) {
        // The voice's own share of the work: this run less the one in which no voice sounds.
        state.counters["voice_cpu_s"] = cpuSeconds - silentCpuSeconds;
      }
    })->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Our own option first; the rest goes to the benchmark library.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--block=", 8) == 0) {
      blockSide = std::atoi(argv[i] + 8);
      if (blockSide != 128 && blockSide != 256 && blockSide != 512 && blockSide != 1024) {
        std::fprintf(stderr, "bench_soundtrack_voices: --block needs 128, 256, 512 or 1024\n");
        return 2;
      }
      continue;
    }
    rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  registerVariants();
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
