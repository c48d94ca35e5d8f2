/*
 * Turns a capture's start, end and frame rate into counts of video and sound frames. captureSpan
 * fills the struct once, and the other functions derive a frame's time, the sound due by then and
 * the soundtrack blocks to render from it alone.
 */
#include "tools/capture/capture_span.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_format.h"
#include "audio/sound_renderer.h"

CaptureSpan captureSpan(double from, double to, int fps) {
  CaptureSpan span{from, fps, kSoundSampleRate, 0, 0, 0, 0};
  // The tolerance keeps a span of a whole number of frames (1 s at 30 fps) from gaining a
  // frame through rounding in (to - from) * fps.
  span.frameCount = static_cast<long>(std::ceil((to - from) * fps - 1e-6));
  if (span.frameCount < 0) span.frameCount = 0;
  span.firstAudioFrame = soundFrameAtTime(from);
  // Taken from the whole frames, not from to - from, so the sound lasts as long as the pictures.
  span.audioFrameCount = std::llround(static_cast<double>(span.frameCount) * kSoundSampleRate / fps);
  const int64_t songEnd = soundFrameAtTime(kSoundDuration);
  span.songAudioFrames = std::clamp<int64_t>(songEnd - span.firstAudioFrame, 0, span.audioFrameCount);
  return span;
}

double captureFrameTime(const CaptureSpan& span, long n) {
  return span.from + static_cast<double>(n) / span.fps;
}

int64_t audioFramesThrough(const CaptureSpan& span, long n) {
  // Rounded from the span's start each time, so errors never add up: at 44100 Hz and 24 fps the
  // totals run 1838, 3675, giving frames of 1838 and 1837.
  const int64_t end = std::llround(static_cast<double>(n + 1) * span.sampleRate / span.fps);
  return end < span.audioFrameCount ? end : span.audioFrameCount;
}

SoundBlockRange soundBlocksOfSpan(const CaptureSpan& span, int64_t samplesPerBlock) {
  const int first = static_cast<int>(span.firstAudioFrame / samplesPerBlock);
  // An empty range, over which a loop from first to last does not run.
  if (span.songAudioFrames <= 0) return {first, first - 1};
  return {first, static_cast<int>((span.firstAudioFrame + span.songAudioFrames - 1) / samplesPerBlock)};
}
