#include "tools/capture/capture_span.h"

#include <cmath>

CaptureSpan captureSpan(double from, double to, int fps, int sampleRate) {
  CaptureSpan span{from, fps, sampleRate, 0, 0, 0};
  // The tolerance keeps a span of a whole number of frames (1 s at 30 fps) from gaining a
  // frame through rounding in (to - from) * fps.
  span.frameCount = static_cast<long>(std::ceil((to - from) * fps - 1e-6));
  if (span.frameCount < 0) span.frameCount = 0;
  span.firstAudioFrame = std::llround(from * sampleRate);
  span.audioFrameCount = std::llround(static_cast<double>(span.frameCount) * sampleRate / fps);
  return span;
}

double captureFrameTime(const CaptureSpan& span, long n) {
  return span.from + static_cast<double>(n) / span.fps;
}

int64_t audioFramesThrough(const CaptureSpan& span, long n) {
  const int64_t end = std::llround(static_cast<double>(n + 1) * span.sampleRate / span.fps);
  return end < span.audioFrameCount ? end : span.audioFrameCount;
}
