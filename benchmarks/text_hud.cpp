// Milliseconds per HUD pass alone (resolve, band, title card, frame), drawn as the frame
// pipeline draws it, at 1280 x 720 on the headless context, over the post target as the
// picture: with 1 and 36 resolve samples, at
// 12.3456 s (title card standing) and at 30 s (band only).
//
//   bench_text_hud [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/run_settings.h"
#include "gl/gl_api.h"
#include "render/frame_pipeline.h"
#include "tools/capture/headless_pipeline.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// One HUD pass into framebuffer 0 as the frame pipeline draws it, finished; returns its
// wall time in seconds.
double drawHud(float time, int fsaa) {
  runSettings.fsaaSamples = fsaa;
  const auto start = std::chrono::steady_clock::now();
  drawHudPass(time);
  glFinish();
  glUseProgram(0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string error;
  if (!prepareHeadlessPipeline(kWidth, kHeight, 36, &error)) {
    std::fprintf(stderr, "bench_text_hud: no headless OpenGL: %s\n", error.c_str());
    return 1;
  }
  // A real picture under the HUD: one whole frame fills the targets.
  setFrameTime(12.3456);
  drawFrame();

  for (const int fsaa : {1, 36}) {
    for (const float time : {12.3456f, 30.f}) {
      const std::string name = "Hud/fsaa" + std::to_string(fsaa) + "/t" +
                               (time < 20.f ? std::string("12.3456") : std::string("30"));
      benchmark::RegisterBenchmark(name.c_str(), [fsaa, time](benchmark::State& state) {
        drawHud(time, fsaa);  // warm-up, not timed
        for (auto _ : state) state.SetIterationTime(drawHud(time, fsaa));
      })->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
