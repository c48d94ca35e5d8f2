/*
 * Runs a job on frames in worker threads fed by a bounded queue. One mutex guards the queue, the
 * spare buffers and the flags, and one condition variable serves both the submitter waiting for
 * room and the workers waiting for frames, hence notify_all throughout.
 */
#include "tools/capture/encoding_thread.h"

EncodingThread::EncodingThread(Job job, size_t frameBytes, size_t capacity, int workers)
    : job_(std::move(job)), frameBytes_(frameBytes), capacity_(capacity < 1 ? 1 : capacity) {
  for (int i = 0; i < (workers < 1 ? 1 : workers); ++i) threads_.emplace_back([this] { run(); });
}

EncodingThread::~EncodingThread() { cancel(); }

std::vector<uint8_t> EncodingThread::takeBuffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spare_.empty()) return std::vector<uint8_t>(frameBytes_);
  std::vector<uint8_t> buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

bool EncodingThread::submit(std::vector<uint8_t> pixels, long index) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failed_ || queue_.size() < capacity_; });
  if (failed_) return false;
  queue_.push_back(Frame{std::move(pixels), index});
  changed_.notify_all();
  return true;
}

void EncodingThread::run() {
  for (;;) {
    Frame frame;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return closing_ || failed_ || !queue_.empty(); });
      // Closing alone does not end a worker: it leaves only once the queue is empty, which is how
      // finish() gets every frame handled.
      if (failed_ || queue_.empty()) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    std::string error;
    // Runs without the lock, so that frames can be queued and other workers can go on meanwhile.
    const bool ok = job_(frame.pixels, frame.index, &error);
    std::lock_guard<std::mutex> lock(mutex_);
    spare_.push_back(std::move(frame.pixels));
    if (!ok) {
      if (!failed_) error_ = error;  // the first failure is the one reported
      failed_ = true;
      queue_.clear();
      changed_.notify_all();
      return;
    }
    changed_.notify_all();
  }
}

void EncodingThread::stop(bool dropQueued) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dropQueued) queue_.clear();
    closing_ = true;
    changed_.notify_all();
  }
  // Joined after the lock is released, as the workers need it to end. The joinable test lets the
  // destructor's cancel() follow a finish().
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

bool EncodingThread::finish(std::string* error) {
  stop(false);
  // Read without the lock: the workers have been joined.
  if (failed_ && error) *error = error_;
  return !failed_;
}

void EncodingThread::cancel() { stop(true); }
