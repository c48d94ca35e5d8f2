// Frames per second of a video capture against the shader work of the same frames, at
// 640 x 360 and 1280 x 720 with the production's 36 resolve samples.
//
//   bench_video_capture [--benchmark_repetitions=N] [--benchmark_filter=...]
//
// Each iteration draws the same frames twice: once as the shader work alone (drawFrame,
// that is the scene, post and HUD passes, then glFinish; the sum of the three passes'
// times) and once as the capture does it (drawFrame, pixel-buffer readback of the frame
// while the next is drawn, RGBA to yuv420p conversion and H.264 encoding on the encoding
// thread). The encoder is primed past its look-ahead first (see PrimedEncoder), so that
// the figures are those of the long run of a capture. The frames are 6 at 60 fps from each
// scene (20 s, 45 s and 80 s). Counters: shader_fps, capture_fps and host_overhead_pct, the capture's
// extra time over the shader work in percent.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/frame_pipeline.h"
#include "gl/gl_api.h"
#include "tools/capture/capture_span.h"
#include "tools/capture/headless_pipeline.h"
#include "tools/capture/video_capture.h"
#include "tools/capture/video_encoder.h"

namespace {

constexpr int kFsaaSamples = 36;
constexpr int kFps = 60;
constexpr int kFramesPerScene = 6;
const double kSceneTimes[] = {20.0, 45.0, 80.0};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void prepare(int w, int h) {
  std::string error;
  if (!prepareHeadlessPipeline(w, h, kFsaaSamples, &error)) {
    std::fprintf(stderr, "bench_video_capture: no GL context: %s\n", error.c_str());
    std::exit(1);
  }
}

double shaderWork(const CaptureSpan& span) {
  const auto start = std::chrono::steady_clock::now();
  for (long n = 0; n < span.frameCount; ++n) {
    setFrameTime(captureFrameTime(span, n));
    drawFrame();
    glFinish();
  }
  return secondsSince(start);
}

// An H.264 encoder as the capture opens it, already past its start: x264 holds back 40
// frames to look ahead before it encodes the first, which in a capture of thousands of
// frames happens once; fed 48 copies of one drawn frame, it then encodes a frame for each
// frame it is given, as it does through almost all of a capture.
struct PrimedEncoder {
  VideoEncoder encoder;
  std::string path;

  PrimedEncoder(int w, int h) : path("/tmp/bench_video_capture_" + std::to_string(getpid()) + ".mp4") {
    std::string error;
    const VideoEncoderSettings settings{{VideoContainer::Mp4, VideoCodec::H264, AudioCodec::Aac}, w, h, kFps, 16,
                                        44100, false};
    if (!encoder.open(settings, path, path, &error)) fail(error);
    setFrameTime(kSceneTimes[0]);
    drawFrame();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int i = 0; i < 48; ++i) {
      if (!encoder.addFrame(pixels.data(), &error)) fail(error);
    }
  }
  ~PrimedEncoder() {
    std::string error;
    if (!encoder.finish(&error)) fail(error);
    std::remove(path.c_str());
  }
  static void fail(const std::string& error) {
    std::fprintf(stderr, "bench_video_capture: %s\n", error.c_str());
    std::exit(1);
  }
};

// The capture of the span: drawing, readback, conversion and encoding, up to the last
// frame handed to the encoder.
double capture(const CaptureSpan& span, int w, int h, VideoEncoder& encoder) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  auto job = [&](const std::vector<uint8_t>& pixels, long, std::string* jobError) {
    return encoder.addFrame(pixels.data(), jobError);
  };
  if (captureFrames(span, w, h, job, nullptr, &error) != CaptureEnd::Completed) PrimedEncoder::fail(error);
  return secondsSince(start);
}

void BM_CaptureAgainstShaderWork(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  prepare(w, h);
  // The first draw of each program builds its machine code; keep that out of the figures.
  for (double from : kSceneTimes) shaderWork(captureSpan(from, from + 1.0 / kFps, kFps));
  double shaderSeconds = 0, captureSeconds = 0;
  long frames = 0;
  for (auto _ : state) {
    shaderSeconds = captureSeconds = 0;
    frames = 0;
    for (double from : kSceneTimes) {
      const CaptureSpan span = captureSpan(from, from + static_cast<double>(kFramesPerScene) / kFps, kFps);
      shaderSeconds += shaderWork(span);
      PrimedEncoder primed(w, h);
      captureSeconds += capture(span, w, h, primed.encoder);
      frames += span.frameCount;
    }
    state.SetIterationTime(captureSeconds);
  }
  state.counters["shader_fps"] = static_cast<double>(frames) / shaderSeconds;
  state.counters["capture_fps"] = static_cast<double>(frames) / captureSeconds;
  state.counters["host_overhead_pct"] = 100.0 * (captureSeconds / shaderSeconds - 1.0);
}

BENCHMARK(BM_CaptureAgainstShaderWork)
    ->Args({640, 360})
    ->Args({1280, 720})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
