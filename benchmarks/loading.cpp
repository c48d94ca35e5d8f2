// One loading as the production does it, from "Offend!" to the first scene frame, on the
// headless context at the launcher's defaults (1280 x 720, 36 samples, blocks of 512):
// every step of the loader, then one frame drawn and finished. The driver's disk cache is
// whatever the environment makes it, so a cold start is
//
//   MESA_SHADER_CACHE_DIR=$(mktemp -d) bench_loading --side-by-side=1
//
// and a warm one the same directory again. --side-by-side=0 keeps every build in the
// loader's own draws (the order without shared contexts); --first-frame-at=T draws the
// first frame at T seconds instead of 0 (a run started at a later scene). The counters are
// the loader's phases in seconds, "first_frame_s", the first frame's own draw (machine code
// the warm-ups missed would be built there, with the sound already playing), and
// "longest_poll_gap_s", the longest time between two reads of the window's events: how long
// Escape or a close could wait.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/load_progress.h"
#include "base/run_settings.h"
#include "base/swap_and_poll.h"
#include "gl/gl_api.h"
#include "gl/shared_gl_contexts.h"
#include "render/frame_pipeline.h"
#include "render/loader.h"
#include "tools/capture/headless_gl_context.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point lastPoll;
double longestPollGap = 0.0;
double longestGapProgress = 0.0;  // the loading progress the longest gap ended at

bool sideBySide = true;
double firstFrameAt = 0.0;

}  // namespace

// The loader's window: no events, only the time between two calls.
int swapAndPoll() {
  const auto now = Clock::now();
  const double gap = std::chrono::duration<double>(now - lastPoll).count();
  if (gap > longestPollGap) {
    longestPollGap = gap;
    longestGapProgress = loadProgress();
  }
  lastPoll = now;
  return 1;
}

namespace {

void loadToFirstFrame(benchmark::State& state) {
  std::string error;
  if (!createHeadlessGlContext(runSettings.width, runSettings.height, &error)) {
    state.SkipWithError(("no headless OpenGL: " + error).c_str());
    return;
  }
  setSharedGlContextMaker(sideBySide ? headlessSharedContextMaker() : nullptr);
  for (auto _ : state) {
    const auto start = Clock::now();
    lastPoll = start;
    longestPollGap = 0.0;
    runLoader();
    const auto loaded = Clock::now();
    setFrameTime(firstFrameAt);
    drawFrame();
    glFinish();
    swapAndPoll();
    const auto drawn = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
    state.counters["first_frame_s"] = std::chrono::duration<double>(drawn - loaded).count();
  }
  const LoadPhaseTimes& phases = loadPhaseTimes();
  state.counters["side_by_side"] = phases.sideBySide ? 1 : 0;
  state.counters["compile_link_s"] = phases.compileAndLink;
  state.counters["synth_compile_link_s"] = phases.synthesizerCompileAndLink;
  state.counters["synthesis_s"] = phases.synthesis;
  state.counters["warm_ups_s"] = phases.warmUps;
  state.counters["longest_poll_gap_s"] = longestPollGap;
  state.counters["longest_gap_at_progress"] = longestGapProgress;
}

}  // namespace

int main(int argc, char** argv) {
  // Our own option first; the rest is Google Benchmark's.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--side-by-side=", 15) == 0) {
      sideBySide = std::strcmp(argv[i] + 15, "0") != 0;
    } else if (std::strncmp(argv[i], "--first-frame-at=", 17) == 0) {
      firstFrameAt = std::atof(argv[i] + 17);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  // One loading per process: the disk cache it leaves is the next one's.
  benchmark::RegisterBenchmark("Loading/offend_to_first_frame", loadToFirstFrame)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
