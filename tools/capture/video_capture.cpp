#include "tools/capture/video_capture.h"

#include <algorithm>

#include "render/frame_pipeline.h"
#include "tools/capture/frame_readback.h"
#include "tools/command_line/progress_line.h"
#include "tools/command_line/stop_signals.h"

namespace {

// Reads in flight: frame n is copied out once frame n + 1 has been drawn.
constexpr int kReadbackDepth = 2;
// Frames waiting for the encoder before the drawing waits for it.
constexpr size_t kQueuedFrames = 3;

}  // namespace

CaptureEnd captureFrames(const CaptureSpan& span, int width, int height, const EncodingThread::Job& job,
                         ProgressLine* progress, std::string* error, int workers) {
  FrameReadback readback;
  if (!readback.create(width, height, kReadbackDepth, error)) return CaptureEnd::Failed;
  // Every worker busy and as many frames again waiting.
  EncodingThread encoder(job, readback.frameBytes(), std::max(kQueuedFrames, 2 * static_cast<size_t>(workers)),
                         workers);

  long handedOver = 0;
  auto handOverOldest = [&]() {
    std::vector<uint8_t> pixels = encoder.takeBuffer();
    if (!readback.takeOldest(pixels.data())) {
      *error = "reading a frame back from OpenGL failed";
      return false;
    }
    return encoder.submit(std::move(pixels), handedOver++);
  };

  for (long n = 0; n < span.frameCount; ++n) {
    if (stopRequested()) {
      encoder.cancel();
      return CaptureEnd::Stopped;
    }
    setFrameTime(captureFrameTime(span, n));
    drawFrame();
    readback.queueRead();
    if (readback.pending() == kReadbackDepth && !handOverOldest()) break;
    if (progress) progress->update(n + 1);
  }
  while (readback.pending() > 0 && handOverOldest()) {
  }
  if (!encoder.finish(error)) return CaptureEnd::Failed;
  if (handedOver < span.frameCount) {
    if (error->empty()) *error = "reading a frame back from OpenGL failed";
    return CaptureEnd::Failed;
  }
  return CaptureEnd::Completed;
}
