// A worker thread that takes frames' pixels from the drawing thread through a short queue
// and hands each, in order, to a job (encoding, writing a PNG), so that the next frame is
// drawn while this one is encoded. The queue is bounded: the drawing thread waits when the
// job falls behind, and the frames' buffers are reused.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class EncodingThread {
 public:
  // Handles frame `index`; false with *error stops the thread, and the failure reaches the
  // drawing thread through submit() and finish().
  using Job = std::function<bool(const std::vector<uint8_t>& pixels, long index, std::string* error)>;

  EncodingThread(Job job, size_t frameBytes, size_t capacity);
  EncodingThread(const EncodingThread&) = delete;
  EncodingThread& operator=(const EncodingThread&) = delete;
  ~EncodingThread();  // cancels

  // A buffer of frameBytes to fill, reused from a frame already handled when there is one.
  std::vector<uint8_t> takeBuffer();

  // Queues frame `index`, waiting while the queue is full. False once the job has failed.
  bool submit(std::vector<uint8_t> pixels, long index);

  // Waits until every queued frame is handled and ends the thread. False with the job's
  // error if it failed.
  bool finish(std::string* error);

  // Drops the frames still queued and ends the thread.
  void cancel();

 private:
  struct Frame {
    std::vector<uint8_t> pixels;
    long index;
  };
  void run();
  void stop(bool dropQueued);

  Job job_;
  size_t frameBytes_;
  size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Frame> queue_;
  std::vector<std::vector<uint8_t>> spare_;
  bool closing_ = false;
  bool failed_ = false;
  std::string error_;
  std::thread thread_;
};
