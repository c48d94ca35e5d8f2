// Milliseconds per frame of the Vortex scene pass and of the post pass at 640 x 360 and
// 1280 x 720 on the headless context, each at a time where it does its heaviest work.
//
//   bench_passes_vortex_post [--vortex-time=T] [--post-time=T] [--benchmark_filter=...]
//
// The Vortex scene draws twelve layers from beat 17 on; its default time is 10 s of scene
// time (48.2 s global), in the stretch where the layers also turn. The post pass is
// heaviest while the cell mosaic is drawn (61.233 to 72.385 s): without --post-time the
// candidates from 62.233 to 71.385 s (where the cells have their full size) are drawn at
// 160 x 90 over the real scene picture and the slowest is kept. The post pass is timed
// alone as the frame pipeline draws it, over the scene picture of its own time drawn
// beforehand, with 36 resolve samples; it is also timed at 30 s, outside the mosaic.
// The times are reported as the counter "time_s" (scene time for Vortex, global for post).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/scene_times.h"
#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "render/fractal_hash_table.h"
#include "render/frame_pipeline.h"
#include "render/shader_registry.h"
#include "tools/capture/headless_pipeline.h"

namespace {

constexpr double kVortexStart = kSceneTimes[1].startTime;
constexpr int kFsaaSamples = 36;
constexpr double kOutsideMosaicTime = 30.0;

double vortexTime = 10.0;
double postTime = -1.0;
int preparedWidth = 0, preparedHeight = 0;

// Makes the pipeline ready at w x h (the targets have the size of the run, and the post
// pass samples the scene image at its own pixel, so every size gets its own targets).
void prepare(int w, int h) {
  if (w == preparedWidth && h == preparedHeight) return;
  std::string error;
  if (!prepareHeadlessPipeline(w, h, kFsaaSamples, &error)) {
    std::fprintf(stderr, "bench_passes_vortex_post: no GL context: %s\n", error.c_str());
    std::exit(1);
  }
  for (int p : {int(kVortexProgram), int(kPostProgram)}) {
    GLint ok = GL_FALSE;
    glGetProgramiv(shaderPrograms[p].handle, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      std::fprintf(stderr, "bench_passes_vortex_post: program %d does not link\n", p);
      std::exit(1);
    }
  }
  preparedWidth = w;
  preparedHeight = h;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Draws the Vortex scene at scene time t into the scene target; returns seconds.
double drawVortex(double t, int w, int h) {
  const auto start = std::chrono::steady_clock::now();
  const ShaderProgram& program = shaderPrograms[kVortexProgram];
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget().framebuffer);
  glViewport(0, 0, w, h);
  glUseProgram(program.handle);
  glUniform1f(uniformLocation(program, Uniform::Time), static_cast<float>(t));
  glUniform2f(uniformLocation(program, Uniform::Resolution), float(w), float(h));
  drawFullScreenQuad();
  glFinish();
  return secondsSince(start);
}

// Draws the post pass at global time t from the scene target into the post target as the
// frame pipeline draws it; returns seconds.
double drawPost(double t, int w, int h) {
  const auto start = std::chrono::steady_clock::now();
  glViewport(0, 0, w, h);
  drawPostPass(t);
  glFinish();
  return secondsSince(start);
}

// The scene picture under the post pass at global time t: Vortex until 70 s, then the
// Fractal scene, as the frame pipeline chooses.
void drawScenePicture(double t, int w, int h) {
  if (t < 70.0) {
    drawVortex(t - kVortexStart, w, h);
    return;
  }
  const ShaderProgram& program = shaderPrograms[kFractalProgram];
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget().framebuffer);
  glViewport(0, 0, w, h);
  glUseProgram(program.handle);
  glUniform1f(uniformLocation(program, Uniform::Time), static_cast<float>(t - 70.0));
  glUniform2f(uniformLocation(program, Uniform::Resolution), float(w), float(h));
  bindFractalHashTable();
  glUniform1i(uniformLocation(program, Uniform::FractalHashes), kFractalHashTextureUnit);
  drawFullScreenQuad();
  glFinish();
}

double findHeaviestPostTime() {
  prepare(160, 90);
  double slowest = -1., heaviest = 66.0;
  for (double t = 62.233; t <= 71.385; t += 0.5) {
    drawScenePicture(t, 160, 90);
    drawPost(t, 160, 90);  // the first draw at a time may still build code
    const double seconds = std::min(drawPost(t, 160, 90), drawPost(t, 160, 90));
    if (seconds > slowest) {
      slowest = seconds;
      heaviest = t;
    }
  }
  return heaviest;
}

void measureVortex(benchmark::State& state, int w, int h) {
  prepare(w, h);
  drawVortex(vortexTime, w, h);  // warm-up, not timed
  for (auto _ : state) state.SetIterationTime(drawVortex(vortexTime, w, h));
  state.counters["time_s"] = vortexTime;
}

void measurePostAt(benchmark::State& state, int w, int h, double t) {
  prepare(w, h);
  drawScenePicture(t, w, h);
  drawPost(t, w, h);  // warm-up, not timed
  for (auto _ : state) state.SetIterationTime(drawPost(t, w, h));
  state.counters["time_s"] = t;
}

void measurePost(benchmark::State& state, int w, int h) { measurePostAt(state, w, h, postTime); }

// Outside the mosaic, with the emblem's gate closed at that time: the scene colour and the
// tint are all the pass adds.
void measurePostOutsideMosaic(benchmark::State& state, int w, int h) { measurePostAt(state, w, h, kOutsideMosaicTime); }

bool parseTime(const char* argument, const char* option, double* out) {
  const size_t length = std::strlen(option);
  if (std::strncmp(argument, option, length) != 0) return false;
  char* end = nullptr;
  const double t = std::strtod(argument + length, &end);
  if (end == argument + length || *end != '\0' || t < 0.) {
    std::fprintf(stderr, "bench_passes_vortex_post: %s needs a time in seconds\n", option);
    std::exit(2);
  }
  *out = t;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && (parseTime(argv[i], "--vortex-time=", &vortexTime) || parseTime(argv[i], "--post-time=", &postTime)))
      continue;
    rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (postTime < 0.) postTime = findHeaviestPostTime();

  // Sizes in order, so that each size's pipeline is prepared once.
  for (const auto& [w, h] : {std::pair{640, 360}, std::pair{1280, 720}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    benchmark::RegisterBenchmark(("Vortex/" + size).c_str(), measureVortex, w, h)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("PostMosaic/" + size).c_str(), measurePost, w, h)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("PostOutsideMosaic/" + size).c_str(), measurePostOutsideMosaic, w, h)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
