// The viewer's actions as both backends carry them out: the seeks and the pause reach the
// playback clock, and the end ends the process with 0.
#include "host/viewer_actions.h"

#include <gtest/gtest.h>

#include "audio/playback.h"

namespace {

double fakeNow = 0.0;
double readFakeNow() { return fakeNow; }

// Playback on the fallback clock (no device), 100 s of silence from `start`.
class ViewerActions : public testing::Test {
 protected:
  void SetUp() override {
    setAudioDevice(nullptr);
    setPlaybackTimeSource(readFakeNow);
    fakeNow = 10.0;
    openWaveDevice();
    playBufferFrom(nullptr, 0, 30.0, 100.0);
  }
  void TearDown() override { resetPlayback(); }
};

TEST_F(ViewerActions, SeeksMoveTheClock) {
  struct Case {
    ViewerAction action;
    double clock;
  };
  const Case cases[] = {{ViewerAction::SeekOn, 35.0}, {ViewerAction::SeekBack, 30.0}, {ViewerAction::SeekBack, 25.0},
                        {ViewerAction::ToStart, 0.0}, {ViewerAction::SeekOn, 5.0}};
  for (const Case& c : cases) {
    performViewerAction(c.action);
    EXPECT_NEAR(readClock(), c.clock, 1e-9);
  }
}

TEST_F(ViewerActions, TogglePauseHoldsAndReleasesTheClock) {
  performViewerAction(ViewerAction::TogglePause);
  EXPECT_TRUE(playbackPaused());
  fakeNow += 2.0;
  EXPECT_NEAR(readClock(), 30.0, 1e-9);
  performViewerAction(ViewerAction::TogglePause);
  EXPECT_FALSE(playbackPaused());
  fakeNow += 1.0;
  EXPECT_NEAR(readClock(), 31.0, 1e-9);
}

TEST(ViewerActionsDeathTest, EndEndsTheProcessWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(performViewerAction(ViewerAction::End), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(endRun(), testing::ExitedWithCode(0), "");
}

}  // namespace
