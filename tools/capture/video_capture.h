// The capture loop: draws frame after frame through the production's pipeline in the one
// headless context, reads each back through pixel buffers while the next one is drawn, and
// hands the pixels to a job on the encoding thread.
#pragma once

#include <string>

#include "tools/capture/capture_span.h"
#include "tools/capture/encoding_thread.h"

class ProgressLine;

enum class CaptureEnd { Completed, Stopped, Failed };

// Draws the span's frames at width x height (the pipeline prepared at that size, the
// viewport covering it). The job gets each frame's RGBA pixels, bottom row first, with its
// index: in order with one worker, from `workers` threads at once otherwise. Stops between
// two frames when a stop is requested. `progress` may be null. On Failed, *error says why.
CaptureEnd captureFrames(const CaptureSpan& span, int width, int height, const EncodingThread::Job& job,
                         ProgressLine* progress, std::string* error, int workers = 1);
