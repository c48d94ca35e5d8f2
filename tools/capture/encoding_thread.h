// Worker threads that take frames' pixels from the drawing thread through a short queue
// and hand each to a job (encoding, writing a PNG), so that the next frames are drawn
// while this one is encoded. With one worker the job sees the frames in order (a video
// encoder needs that); a job that handles each frame on its own (a PNG per frame) may
// have several, which take the frames in order and finish them in any order. The queue is
// bounded: the drawing thread waits when the job falls behind, and the frames' buffers
// are reused.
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

  // `workers` threads (at least one); with more than one the job must be safe to call
  // from several threads at once.
  EncodingThread(Job job, size_t frameBytes, size_t capacity, int workers = 1);
  EncodingThread(const EncodingThread&) = delete;
  EncodingThread& operator=(const EncodingThread&) = delete;
  ~EncodingThread();  // cancels

  // A buffer of frameBytes to fill, reused from a frame already handled when there is one.
  std::vector<uint8_t> takeBuffer();

  // Queues frame `index`, waiting while the queue is full. False once the job has failed.
  bool submit(std::vector<uint8_t> pixels, long index);

  // Waits until every queued frame is handled and ends the threads. False with the job's
  // error if it failed.
  bool finish(std::string* error);

  // Drops the frames still queued and ends the threads (each finishes the frame it holds).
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
  std::vector<std::thread> threads_;
};
