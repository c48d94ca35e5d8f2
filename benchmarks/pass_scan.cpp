// Where each pass of the frame spends, over the whole production.
//
//   bench_pass_scan [--scan-size=WxH] [--draws=N] [--large-size=WxH] [--no-large]
//                   [--bands-size=WxH] [--benchmark_filter=...]
//
// The scan: every 0.5 s from 0 to 99.5 s, and every 0.1 s where the cost moves (the title
// card's edges, the scene switches, the Vortex's twelve layers coming in, the edges of the
// cell mosaic), the whole frame is drawn as the frame pipeline draws it at the scan size
// (640 x 360 unless told) with 36 resolve samples; each pass (scene, post, HUD) is timed
// on its own, with a glFinish after it, and its cost is the median of --draws draws (3):
// the wall time, and the processor time of the whole process (the renderer's threads and
// this one), which stands for the work done and moves far less when other programs load
// the machine.
// The times fall into four stretches: Leaf (0-28.2 s), Vortex (28.2-70 s) and Fractal
// (70-100 s) outside the mosaic, and the mosaic (61.233-72.385 s). For each stretch the
// table gives every pass's and the whole frame's cost at its heaviest time and its median,
// and the mean frame over the 0.5 s grid (which times a capture of the whole production).
//
// The heaviest moments: for each stretch the time of each pass's heaviest processor time
// and of the median frame's. The heaviest is the earliest scan time within 5 % of the
// stretch's largest, so that two near-equal moments do not swap from one run to the next;
// the chosen times are printed. Those moments are then drawn at the large size (1280 x 720 unless told),
// again with 36 resolve samples, as benchmarks named Frame/<stretch>/<what>@<time>: the
// iteration time is the whole frame, the counters each pass's median in milliseconds.
//
// With --bands-size (1920x1080, say) the same moments are drawn once more at that size and
// every band of the banded passes is waited for and timed on its own: the table gives the
// longest single draw of each moment (a band, or the HUD pass, which is drawn whole).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gl/gl_api.h"
#include "render/draw_bands.h"
#include "render/frame_pipeline.h"
#include "tools/capture/headless_pipeline.h"

namespace {

constexpr int kFsaaSamples = 36;
constexpr double kMosaicStart = 61.233;
constexpr double kMosaicEnd = 72.385;
constexpr double kVortexStart = static_cast<double>(28.2f);
constexpr double kFractalStart = 70.0;
constexpr double kNearHeaviest = 0.95;

int scanWidth = 640, scanHeight = 360;
int largeWidth = 1280, largeHeight = 720;
int draws = 3;
bool runLarge = true;
int bandsWidth = 0, bandsHeight = 0;
int preparedWidth = 0, preparedHeight = 0;

enum Pass { kScene, kPost, kHud, kFrame, kPassCount };
const char* const kPassNames[kPassCount] = {"scene", "post", "HUD", "frame"};

struct Cost {
  double ms[kPassCount];   // wall time
  double cpu[kPassCount];  // processor time of the process, all threads
};

// Stretches of the production whose frames are alike.
enum Stretch { kLeaf, kVortex, kFractal, kMosaic, kStretchCount };
const char* const kStretchNames[kStretchCount] = {"Leaf", "Vortex", "Fractal", "Mosaic"};

Stretch stretchOf(double t) {
  if (t > kMosaicStart && t < kMosaicEnd) return kMosaic;
  if (t < kVortexStart) return kLeaf;
  if (t < kFractalStart) return kVortex;
  return kFractal;
}

void prepare(int w, int h) {
  if (w == preparedWidth && h == preparedHeight) return;
  std::string error;
  if (!prepareHeadlessPipeline(w, h, kFsaaSamples, &error)) {
    std::fprintf(stderr, "bench_pass_scan: no GL context: %s\n", error.c_str());
    std::exit(1);
  }
  // Every program's machine code built before anything is timed.
  for (int step = 0; step < warmUpStepCount(); ++step) warmUpStep(step);
  glViewport(0, 0, w, h);
  preparedWidth = w;
  preparedHeight = h;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double processorMilliseconds() {
  timespec now = {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// One frame at global time t, each pass timed to its glFinish.
Cost drawTimedFrame(double t) {
  Cost cost = {};
  void (*const passes[])(double) = {drawScenePass, drawPostPass, drawHudPass};
  glFinish();
  for (int p = 0; p < 3; ++p) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processorMilliseconds();
    passes[p](t);
    glFinish();
    cost.ms[p] = millisecondsSince(start);
    cost.cpu[p] = processorMilliseconds() - cpuStart;
  }
  cost.ms[kFrame] = cost.ms[kScene] + cost.ms[kPost] + cost.ms[kHud];
  cost.cpu[kFrame] = cost.cpu[kScene] + cost.cpu[kPost] + cost.cpu[kHud];
  return cost;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Each pass's median over `count` frames at t.
Cost medianCost(double t, int count) {
  std::vector<double> samples[kPassCount], cpuSamples[kPassCount];
  for (int i = 0; i < count; ++i) {
    const Cost c = drawTimedFrame(t);
    for (int p = 0; p < kPassCount; ++p) {
      samples[p].push_back(c.ms[p]);
      cpuSamples[p].push_back(c.cpu[p]);
    }
  }
  Cost cost = {};
  for (int p = 0; p < kPassCount; ++p) {
    cost.ms[p] = median(samples[p]);
    cost.cpu[p] = median(cpuSamples[p]);
  }
  return cost;
}

// The scan's times in tenths of a second: the 0.5 s grid and the finer stretches.
std::vector<int> scanTenths() {
  std::set<int> tenths;
  for (int t = 0; t < 1000; t += 5) tenths.insert(t);
  const int fine[][2] = {{98, 103}, {148, 153}, {279, 286}, {355, 370}, {610, 625}, {697, 704}, {712, 726}};
  for (const auto& span : fine)
    for (int t = span[0]; t <= span[1]; ++t) tenths.insert(t);
  return {tenths.begin(), tenths.end()};
}

struct Sample {
  double t;
  bool onGrid;  // on the 0.5 s grid
  Cost cost;
};

std::vector<Sample> samples;

struct Moment {
  Stretch stretch;
  std::string what;  // which pass is heaviest there, or "median"
  double t;
};

std::vector<Moment> moments;

// The earliest sample of the stretch within kNearHeaviest of its largest processor time of
// pass p.
const Sample* heaviest(Stretch s, int p) {
  double largest = -1.;
  for (const Sample& x : samples)
    if (stretchOf(x.t) == s) largest = std::max(largest, x.cost.cpu[p]);
  for (const Sample& x : samples)
    if (stretchOf(x.t) == s && x.cost.cpu[p] >= kNearHeaviest * largest) return &x;
  return nullptr;
}

// The sample whose processor time of pass p is the stretch's median (the lower middle one).
const Sample* medianSample(Stretch s, int p) {
  std::vector<const Sample*> in;
  for (const Sample& x : samples)
    if (stretchOf(x.t) == s) in.push_back(&x);
  if (in.empty()) return nullptr;
  std::sort(in.begin(), in.end(), [p](const Sample* a, const Sample* b) {
    return a->cost.cpu[p] < b->cost.cpu[p] || (a->cost.cpu[p] == b->cost.cpu[p] && a->t < b->t);
  });
  return in[(in.size() - 1) / 2];
}

void runScan() {
  prepare(scanWidth, scanHeight);
  for (int tenth : scanTenths()) {
    const double t = tenth / 10.0;
    drawTimedFrame(t);  // not counted: the first frame at a new time may still build code
    samples.push_back({t, tenth % 5 == 0, medianCost(t, draws)});
  }

  std::printf("\nPass costs over the scan at %dx%d, %d resolve samples (ms, median of %d draws)\n",
              scanWidth, scanHeight, kFsaaSamples, draws);
  std::printf("%-8s %-6s %10s %10s %8s %10s %10s %8s\n", "stretch", "pass", "heaviest", "cpu", "at s", "median",
              "cpu", "at s");
  for (int s = 0; s < kStretchCount; ++s) {
    for (int p = 0; p < kPassCount; ++p) {
      const Sample* top = heaviest(Stretch(s), p);
      const Sample* mid = medianSample(Stretch(s), p);
      if (top == nullptr || mid == nullptr) continue;
      std::printf("%-8s %-6s %10.1f %10.1f %8.1f %10.1f %10.1f %8.1f\n", kStretchNames[s], kPassNames[p],
                  top->cost.ms[p], top->cost.cpu[p], top->t, mid->cost.ms[p], mid->cost.cpu[p], mid->t);
    }
  }
  double sum = 0., cpuSum = 0., largest = 0., largestAt = 0.;
  int count = 0;
  for (const Sample& x : samples) {
    if (x.cost.ms[kFrame] > largest) {
      largest = x.cost.ms[kFrame];
      largestAt = x.t;
    }
    if (!x.onGrid) continue;
    sum += x.cost.ms[kFrame];
    cpuSum += x.cost.cpu[kFrame];
    ++count;
  }
  const double mean = sum / std::max(count, 1);
  const double cpuMean = cpuSum / std::max(count, 1);
  std::printf("whole production: mean frame %.1f ms (%.1f ms of processor time) over the 0.5 s grid (%d frames),\n"
              "  largest %.1f ms at %.1f s; 100 s at 60 fps at this size: %.1f minutes of drawing\n",
              mean, cpuMean, count, largest, largestAt, mean * 6000. / 60000.);

  // The moments drawn at the large size, each once.
  std::map<double, size_t> seen;
  for (int s = 0; s < kStretchCount; ++s) {
    auto add = [&](const char* what, const Sample* x) {
      if (x == nullptr) return;
      auto it = seen.find(x->t);
      if (it != seen.end()) {
        moments[it->second].what += std::string("+") + what;
        return;
      }
      seen[x->t] = moments.size();
      moments.push_back({Stretch(s), what, x->t});
    };
    add("heaviest-frame", heaviest(Stretch(s), kFrame));
    add("heaviest-scene", heaviest(Stretch(s), kScene));
    add("heaviest-post", heaviest(Stretch(s), kPost));
    add("heaviest-hud", heaviest(Stretch(s), kHud));
    add("median-frame", medianSample(Stretch(s), kFrame));
  }
  std::printf("moments for %dx%d:", largeWidth, largeHeight);
  for (const Moment& m : moments) std::printf(" %s/%s@%.1f", kStretchNames[m.stretch], m.what.c_str(), m.t);
  std::printf("\n\n");
  std::fflush(stdout);
}

struct LargeResult {
  const Moment* moment;
  Cost cost;
};

std::vector<LargeResult> largeResults;

void measureMoment(benchmark::State& state, const Moment* m) {
  prepare(largeWidth, largeHeight);
  drawTimedFrame(m->t);  // warm-up, not timed
  std::vector<double> passes[kPassCount], cpuPasses[kPassCount];
  for (auto _ : state) {
    const Cost c = drawTimedFrame(m->t);
    for (int p = 0; p < kPassCount; ++p) {
      passes[p].push_back(c.ms[p]);
      cpuPasses[p].push_back(c.cpu[p]);
    }
    state.SetIterationTime(c.ms[kFrame] / 1000.);
  }
  Cost cost = {};
  for (int p = 0; p < kPassCount; ++p) {
    cost.ms[p] = median(passes[p]);
    cost.cpu[p] = median(cpuPasses[p]);
  }
  state.counters["scene_ms"] = cost.ms[kScene];
  state.counters["post_ms"] = cost.ms[kPost];
  state.counters["hud_ms"] = cost.ms[kHud];
  state.counters["frame_ms"] = cost.ms[kFrame];
  state.counters["frame_cpu_ms"] = cost.cpu[kFrame];
  state.counters["time_s"] = m->t;
  largeResults.push_back({m, cost});
}

// The longest band since the last reset, each band waited for as it is drawn.
std::chrono::steady_clock::time_point bandStart;
double longestBandMs = 0.;

void timeBand(int) {
  glFinish();
  longestBandMs = std::max(longestBandMs, millisecondsSince(bandStart));
  bandStart = std::chrono::steady_clock::now();
}

// The longest single draw of the frame at t: a band of the scene or post pass, or the HUD.
double longestDraw(double t) {
  setBandDrawn(timeBand);
  longestBandMs = 0.;
  glFinish();
  bandStart = std::chrono::steady_clock::now();
  drawScenePass(t);
  glFinish();
  bandStart = std::chrono::steady_clock::now();
  drawPostPass(t);
  glFinish();
  setBandDrawn(nullptr);
  const auto start = std::chrono::steady_clock::now();
  drawHudPass(t);
  glFinish();
  return std::max(longestBandMs, millisecondsSince(start));
}

void runBands() {
  prepare(bandsWidth, bandsHeight);
  std::printf("\nThe longest single draw at %dx%d, %d resolve samples (ms, median of %d frames)\n", bandsWidth,
              bandsHeight, kFsaaSamples, draws);
  std::printf("%-8s %-48s %7s %10s\n", "stretch", "moment", "at s", "longest");
  for (const Moment& m : moments) {
    longestDraw(m.t);  // warm-up, not counted
    std::vector<double> longest;
    for (int i = 0; i < draws; ++i) longest.push_back(longestDraw(m.t));
    std::printf("%-8s %-48s %7.1f %10.1f\n", kStretchNames[m.stretch], m.what.c_str(), m.t, median(longest));
    std::fflush(stdout);
  }
}

bool parseSize(const char* argument, const char* option, int* w, int* h) {
  const size_t length = std::strlen(option);
  if (std::strncmp(argument, option, length) != 0) return false;
  if (std::sscanf(argument + length, "%dx%d", w, h) != 2 || *w < 16 || *h < 16) {
    std::fprintf(stderr, "bench_pass_scan: %s needs a size like 640x360\n", option);
    std::exit(2);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && (parseSize(argv[i], "--scan-size=", &scanWidth, &scanHeight) ||
                  parseSize(argv[i], "--large-size=", &largeWidth, &largeHeight) ||
                  parseSize(argv[i], "--bands-size=", &bandsWidth, &bandsHeight)))
      continue;
    if (i > 0 && std::strncmp(argv[i], "--draws=", 8) == 0) {
      draws = std::atoi(argv[i] + 8);
      if (draws < 1) {
        std::fprintf(stderr, "bench_pass_scan: --draws needs a count of at least 1\n");
        return 2;
      }
      continue;
    }
    if (i > 0 && std::strcmp(argv[i], "--no-large") == 0) {
      runLarge = false;
      continue;
    }
    rest.push_back(argv[i]);
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());

  runScan();
  if (!runLarge) {
    if (bandsWidth > 0) runBands();
    return 0;
  }

  const std::string size = std::to_string(largeWidth) + "x" + std::to_string(largeHeight);
  for (const Moment& m : moments) {
    char name[160];
    std::snprintf(name, sizeof name, "Frame/%s/%s@%.1f/%s", kStretchNames[m.stretch], m.what.c_str(), m.t,
                  size.c_str());
    benchmark::RegisterBenchmark(name, measureMoment, &m)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(std::max(draws, 3));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nThe moments at %s, %d resolve samples (ms, median of %d draws)\n", size.c_str(), kFsaaSamples,
              std::max(draws, 3));
  std::printf("%-8s %-48s %7s %8s %8s %8s %8s %10s\n", "stretch", "moment", "at s", "scene", "post", "HUD", "frame",
              "frame cpu");
  for (const LargeResult& r : largeResults) {
    std::printf("%-8s %-48s %7.1f %8.1f %8.1f %8.1f %8.1f %10.1f\n", kStretchNames[r.moment->stretch],
                r.moment->what.c_str(), r.moment->t, r.cost.ms[kScene], r.cost.ms[kPost], r.cost.ms[kHud],
                r.cost.ms[kFrame], r.cost.cpu[kFrame]);
  }
  if (bandsWidth > 0) runBands();
  return 0;
}
