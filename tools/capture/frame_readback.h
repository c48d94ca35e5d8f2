// Reads finished frames back from framebuffer 0 through a ring of pixel pack buffers:
// the read of frame n is queued right after it is drawn, and its pixels are copied out only
// after frame n + 1 has been drawn, so that the GL need not finish a frame before the host
// asks for the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FrameReadback {
 public:
  FrameReadback() = default;
  FrameReadback(const FrameReadback&) = delete;
  FrameReadback& operator=(const FrameReadback&) = delete;
  ~FrameReadback();

  // Creates `depth` buffers of width x height RGBA8 pixels in the current context. False with
  // *error when the GL lacks pixel buffer objects.
  bool create(int width, int height, int depth, std::string* error);

  // Queues the read of framebuffer 0 into the next buffer of the ring. At most `depth` reads
  // may be pending.
  void queueRead();

  // Copies the oldest pending read's pixels (bottom row first, as the GL gives them) into
  // `pixels` (frameBytes() bytes). False if nothing is pending or the buffer cannot be mapped.
  bool takeOldest(uint8_t* pixels);

  int pending() const { return pending_; }
  size_t frameBytes() const { return frameBytes_; }

 private:
  static constexpr int kMaxDepth = 4;
  int width_ = 0;
  int height_ = 0;
  int depth_ = 0;
  size_t frameBytes_ = 0;
  unsigned buffers_[kMaxDepth] = {};
  int next_ = 0;     // the buffer the next read goes to
  int pending_ = 0;  // reads queued and not yet taken
};
