// Milliseconds per frame of the Leaf and Fractal scene passes alone (no post or HUD pass)
// at 640 x 360 and 1280 x 720 on the headless context, each at the scene time where it
// does its heaviest work.
//
//   bench_scenes_leaf_fractal [--leaf-time=T] [--fractal-time=T] [--benchmark_filter=...]
//
// Without a time option the heaviest time is found first: every candidate time (the middle
// and the start of every beat of the scene) is drawn once at 160 x 90 and the slowest is
// kept (the middle and start of every beat at this size take about a minute). The chosen scene time is reported as the counter "scene_time_s".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "embedded_shaders.h"
#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "render/fractal_hash_table.h"
#include "render/frame_pipeline.h"
#include "tools/capture/headless_gl_context.h"

namespace {

constexpr double kSecondsPerBeat = 60.0 / 136.0;
constexpr int kMaxWidth = 1280;
constexpr int kMaxHeight = 720;

struct Scene {
  const char* name;
  const char* source;
  double length;  // seconds of scene time
  double heaviestTime = -1.;
  GLuint program = 0;
};

Scene scenes[] = {
    {"Leaf", embedded::passes_leaf, 28.2},
    {"Fractal", embedded::passes_fractal, 30.0},
};

GLuint target = 0;

// Compiles one scene unit into its own program; exits with the info log on failure, since
// timing a program that does not link would measure nothing.
GLuint buildSceneProgram(const Scene& scene) {
  GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(shader, 1, &scene.source, nullptr);
  glCompileShader(shader);
  GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "bench_scenes_leaf_fractal: the %s unit does not build:\n%s\n", scene.name, log);
    std::exit(1);
  }
  return program;
}

// An RGBA8 colour target as large as the largest measured frame, like the scene target.
void createTarget() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kMaxWidth, kMaxHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &target);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

// Draws one frame of the scene and waits until the GL has finished it; returns seconds.
double drawScene(const Scene& scene, double time, int w, int h) {
  const auto start = std::chrono::steady_clock::now();
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  glUseProgram(scene.program);
  glUniform1f(glGetUniformLocation(scene.program, "iTime"), static_cast<float>(time));
  glUniform2f(glGetUniformLocation(scene.program, "iResolution"), static_cast<float>(w), static_cast<float>(h));
  // The Fractal's table of lattice hashes, drawn once before its first frame as the loader does.
  drawFractalHashTable();
  bindFractalHashTable();
  glUniform1i(glGetUniformLocation(scene.program, "iFractalHashes"), kFractalHashTextureUnit);
  drawFullScreenQuad();
  glFinish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The candidate time whose 160 x 90 frame takes longest (the faster of two draws each, so
// that a moment of load on the machine does not pick the time).
double findHeaviestTime(const Scene& scene) {
  drawScene(scene, 0., 160, 90);  // the first draw finishes building the program
  double slowest = -1., heaviest = 0.;
  for (int beat = 0; (beat + 0.5) * kSecondsPerBeat < scene.length; ++beat) {
    for (double fraction : {0.05, 0.5}) {
      const double t = (beat + fraction) * kSecondsPerBeat;
      const double seconds = std::min(drawScene(scene, t, 160, 90), drawScene(scene, t, 160, 90));
      if (seconds > slowest) {
        slowest = seconds;
        heaviest = t;
      }
    }
  }
  return heaviest;
}

void measureScene(benchmark::State& state, const Scene& scene, int w, int h) {
  drawScene(scene, scene.heaviestTime, w, h);  // warm-up, not timed
  for (auto _ : state) state.SetIterationTime(drawScene(scene, scene.heaviestTime, w, h));
  state.counters["scene_time_s"] = scene.heaviestTime;
}

double parseTime(const char* text, const char* option) {
  char* end = nullptr;
  const double t = std::strtod(text, &end);
  if (end == text || *end != '\0' || t < 0.) {
    std::fprintf(stderr, "bench_scenes_leaf_fractal: %s needs a scene time in seconds\n", option);
    std::exit(2);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // Our own options first; the rest goes to the benchmark library.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--leaf-time=", 12) == 0) {
      scenes[0].heaviestTime = parseTime(argv[i] + 12, "--leaf-time");
    } else if (std::strncmp(argv[i], "--fractal-time=", 15) == 0) {
      scenes[1].heaviestTime = parseTime(argv[i] + 15, "--fractal-time");
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());

  std::string error;
  if (!createHeadlessGlContext(64, 36, &error)) {
    std::fprintf(stderr, "bench_scenes_leaf_fractal: no headless OpenGL: %s\n", error.c_str());
    return 1;
  }
  createTarget();
  for (Scene& scene : scenes) {
    scene.program = buildSceneProgram(scene);
    if (scene.heaviestTime < 0.) scene.heaviestTime = findHeaviestTime(scene);
    std::fprintf(stderr, "%s: heaviest scene time %.4f s\n", scene.name, scene.heaviestTime);
  }

  const int sizes[][2] = {{640, 360}, {1280, 720}};
  for (const Scene& scene : scenes) {
    for (const auto& size : sizes) {
      const int w = size[0], h = size[1];
      const std::string name = std::string("Scene/") + scene.name + "/" + std::to_string(w) + "x" + std::to_string(h);
      benchmark::RegisterBenchmark(name.c_str(), [&scene, w, h](benchmark::State& state) {
        measureScene(state, scene, w, h);
      })->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
