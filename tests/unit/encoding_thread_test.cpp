/*
 * Runs EncodingThread with callbacks in place of an encoder. Numbered frames go in through
 * takeBuffer and submit, workers hand them to the callback, and finish waits for the rest and
 * passes on a failure's message. Each buffer is filled from its frame number, so a callback can
 * tell when pixels and number have come apart. What the callbacks record is read only after finish
 * has returned.
 */
#include "tools/capture/encoding_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kFrameBytes = 16;

// Submits `count` frames, each buffer filled with its index.
bool submitFrames(EncodingThread& thread, long count) {
  for (long n = 0; n < count; ++n) {
    std::vector<uint8_t> pixels = thread.takeBuffer();
    // assign sets size and content whatever the buffer held before. The number is cut to a byte,
    // so frame 300 gives 44.
    pixels.assign(kFrameBytes, static_cast<uint8_t>(n));
    if (!thread.submit(std::move(pixels), n)) return false;
  }
  return true;
}

TEST(EncodingThread, OneWorkerHandsEveryFrameOverInOrder) {
  // Needs no lock: a single worker writes it, and the test reads it after finish.
  std::vector<long> seen;
  bool pixelsMatch = true;
  EncodingThread thread(
      [&](const std::vector<uint8_t>& pixels, long n, std::string*) {
        seen.push_back(n);
        pixelsMatch = pixelsMatch && pixels.size() == kFrameBytes && pixels[0] == static_cast<uint8_t>(n);
        return true;
      },
      kFrameBytes, 2);
  ASSERT_TRUE(submitFrames(thread, 40));
  std::string error;
  ASSERT_TRUE(thread.finish(&error)) << error;
  std::vector<long> expected(40);
  for (long n = 0; n < 40; ++n) expected[n] = n;
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(pixelsMatch);
}

TEST(EncodingThread, SeveralWorkersHandleFramesAtOnceEachOnce) {
  std::mutex mutex;
  std::condition_variable changed;
  int inFlight = 0, mostInFlight = 0;
  // A multiset keeps duplicates, so a frame handled twice would count as 2.
  std::multiset<long> seen;
  EncodingThread thread(
      [&](const std::vector<uint8_t>& pixels, long n, std::string* error) {
        // wait_for releases this lock while it waits, which lets a second worker in to raise
        // inFlight; otherwise the first would wait in vain.
        std::unique_lock<std::mutex> lock(mutex);
        mostInFlight = std::max(mostInFlight, ++inFlight);
        changed.notify_all();
        // The first frames wait until a second worker holds a frame too (10 s at most).
        if (n < 2 && !changed.wait_for(lock, std::chrono::seconds(10), [&] { return mostInFlight >= 2; })) {
          *error = "no second worker took a frame";
          --inFlight;
          return false;
        }
        if (pixels[0] != static_cast<uint8_t>(n)) {
          *error = "frame " + std::to_string(n) + " has another frame's pixels";
          --inFlight;
          return false;
        }
        seen.insert(n);
        --inFlight;
        return true;
      },
      kFrameBytes, 6, 3);
  ASSERT_TRUE(submitFrames(thread, 60));
  std::string error;
  ASSERT_TRUE(thread.finish(&error)) << error;
  EXPECT_GE(mostInFlight, 2);
  ASSERT_EQ(seen.size(), 60u);
  for (long n = 0; n < 60; ++n) EXPECT_EQ(seen.count(n), 1u) << n;
}

TEST(EncodingThread, AFailingWorkerStopsTheOthersAndSaysWhy) {
  EncodingThread thread(
      [&](const std::vector<uint8_t>&, long n, std::string* error) {
        if (n == 5) {
          *error = "disk full at frame 5";
          return false;
        }
        return true;
      },
      kFrameBytes, 4, 3);
  // Submitting goes on until the failure is seen (it may be seen only at the end).
  submitFrames(thread, 1000);
  std::string error;
  EXPECT_FALSE(thread.finish(&error));
  // Only frame 5 fails, so no other message can take this one's place, however the workers
  // interleave.
  EXPECT_EQ(error, "disk full at frame 5");
}

}  // namespace
