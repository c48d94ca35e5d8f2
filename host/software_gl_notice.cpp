#include "host/software_gl_notice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/debug_log.h"
#include "gl/gl_api.h"

namespace {

// Seconds of one core per million pixels of a frame on llvmpipe (Mesa 22.3), the mean over
// the whole production: for the passes (scene, post, HUD text) and for each resolve sample
// (the HUD's resolve and the mosaic's colour taps). From the median frames of each stretch at
// 1280 x 720 with 36 samples on 8 threads of a quiet machine (bench_pass_scan: Leaf 60 ms,
// Vortex 83, the mosaic 138, Fractal 48), weighted by the stretches' lengths: 73 ms a frame,
// 0.58 core seconds, of which the HUD's 36 resolve samples take about 0.2. A rough figure:
// the scenes differ by a factor of two, and so do machines (a loaded one gave three times as
// much).
constexpr double kCoreSecondsPerMegapixel = 0.42;
constexpr double kCoreSecondsPerMegapixelSample = 0.006;

// The cores llvmpipe draws with: LP_NUM_THREADS when set, else every core.
int softwareRendererThreads() {
  const char* configured = std::getenv("LP_NUM_THREADS");
  if (configured != nullptr && std::atoi(configured) > 0) return std::atoi(configured);
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

bool isSoftwareRenderer(const char* renderer) {
  if (renderer == nullptr) return false;
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "GDI Generic"}) {
    if (std::strstr(renderer, name) != nullptr) return true;
  }
  return false;
}

double expectedSoftwareFramesPerSecond(int width, int height, int fsaaSamples, int threads) {
  const double megapixels = static_cast<double>(width) * height / 1e6;
  const double coreSeconds =
      megapixels * (kCoreSecondsPerMegapixel + kCoreSecondsPerMegapixelSample * fsaaSamples);
  return std::max(1, threads) / coreSeconds;
}

std::string softwareGlNotice(const char* renderer, const RunSettings& settings, int threads) {
  const double fps =
      expectedSoftwareFramesPerSecond(settings.width, settings.height, settings.fsaaSamples, threads);
  // What helps from these settings: fewer resolve samples, fewer pixels, more cores.
  std::string help;
  if (settings.fsaaSamples > 1) {
    char text[96];
    std::snprintf(text, sizeof text, "FSAA 1x (None) gives about %.1f",
                  expectedSoftwareFramesPerSecond(settings.width, settings.height, 1, threads));
    help += text;
  }
  if (static_cast<double>(settings.width) * settings.height > 640.0 * 360.0) {
    char text[96];
    std::snprintf(text, sizeof text, "%s640 x 360 with FSAA 1x about %.0f", help.empty() ? "" : ", ",
                  expectedSoftwareFramesPerSecond(640, 360, 1, threads));
    help += text;
  }
  help += help.empty() ? "LP_NUM_THREADS sets the cores it uses" : "; LP_NUM_THREADS sets the cores it uses";
  char line[640];
  std::snprintf(line, sizeof line,
                "Software OpenGL (%s) on %d cores: expect about %.1f frames per second at %d x %d "
                "with FSAA %d; %s.\n",
                renderer, threads, fps, settings.width, settings.height, settings.fsaaSamples, help.c_str());
  return line;
}

void reportSoftwareGl(const RunSettings& settings) {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!isSoftwareRenderer(renderer)) return;
  writeDebugLog(softwareGlNotice(renderer, settings, softwareRendererThreads()).c_str());
}
