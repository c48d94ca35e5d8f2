/*
 * Drives a PausableClock with hand-given times, so its start, pause and resume arithmetic is
 * checked without waiting; only the last test reads real time.
 */
#include "audio/pausable_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(PausableClock, RunsFromItsStartValue) {
  PausableClock clock;
  clock.start(70.0, 1000.0);
  EXPECT_DOUBLE_EQ(clock.read(1000.0), 70.0);
  EXPECT_DOUBLE_EQ(clock.read(1012.5), 82.5);
}

TEST(PausableClock, StandsStillWhilePausedAndResumesContinuously) {
  PausableClock clock;
  clock.start(0.0, 10.0);
  clock.togglePause(13.0);
  EXPECT_TRUE(clock.paused());
  EXPECT_DOUBLE_EQ(clock.read(13.0), 3.0);
  EXPECT_DOUBLE_EQ(clock.read(50.0), 3.0);
  clock.togglePause(50.0);
  EXPECT_FALSE(clock.paused());
  EXPECT_DOUBLE_EQ(clock.read(50.0), 3.0);
  // 52 - 10 gives 42 s since the start; less the 37 s paused from 13 to 50, that leaves 5.
  EXPECT_DOUBLE_EQ(clock.read(52.0), 5.0);
}

TEST(PausableClock, MonotonicSecondsNeverGoBack) {
  const double a = monotonicSeconds();
  const double b = monotonicSeconds();
  EXPECT_GE(b, a);
}

}  // namespace
