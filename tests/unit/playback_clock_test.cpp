#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/playback.h"

namespace {

// A device that records what playback asks of it; its played count is set by the test.
struct FakeDevice {
  bool opens = true;
  int openCalls = 0;
  const int16_t* playedFrom = nullptr;
  uint32_t playedCount = 0;
  int playCalls = 0;
  std::vector<char> calls;  // 'o'pen, 'p'lay, 's'eek, 'z' pause, 'r'esume
  uint32_t frames = 0;
  bool paused = false;
  AudioOutputState output = AudioOutputState::kPlaying;
};

FakeDevice fake;

const AudioDevice kFakeDevice = {
    [] {
      ++fake.openCalls;
      fake.calls.push_back('o');
      return fake.opens;
    },
    [](const int16_t* frames, uint32_t count) {
      ++fake.playCalls;
      fake.calls.push_back('p');
      fake.playedFrom = frames;
      fake.playedCount = count;
      fake.frames = 0;
      fake.paused = false;
    },
    [](const int16_t* frames, uint32_t count) {
      fake.calls.push_back('s');
      fake.playedFrom = frames;
      fake.playedCount = count;
      fake.frames = 0;  // a seek keeps the pause as it is
    },
    [] {
      fake.calls.push_back('z');
      fake.paused = true;
    },
    [] {
      fake.calls.push_back('r');
      fake.paused = false;
    },
    [] { return fake.frames; },
    [] {
      const AudioOutputState output = fake.output;
      if (output == AudioOutputState::kBack) fake.output = AudioOutputState::kPlaying;
      return output;
    },
};

// A hand-moved monotonic time for the fallback clock.
double fakeNow = 0.0;
double readFakeNow() { return fakeNow; }

class PlaybackClock : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = FakeDevice();
    fakeNow = 5000.0;
    resetPlayback();
    setPlaybackTimeSource(readFakeNow);
    setAudioDevice(&kFakeDevice);
    buffer.assign(2 * static_cast<size_t>(kTotalFrames), 0);
  }
  void TearDown() override {
    setAudioDevice(nullptr);
    setPlaybackTimeSource(nullptr);
    resetPlayback();
  }
  // The frame a play started from, from the pointer the device received.
  int64_t startFrameOfPlay() const { return (fake.playedFrom - buffer.data()) / 2; }

  static constexpr int32_t kTotalFrames = 4456448;  // 17 blocks of 512 x 512
  std::vector<int16_t> buffer;
};

TEST(PlaybackStartFrame, TruncatesAndClamps) {
  struct Case {
    double start;
    int32_t total;
    int32_t frame;
  };
  const Case cases[] = {
      {0.0, 4456448, 0},
      {static_cast<double>(28.2f), 4456448, 1243620},
      {70.0, 4456448, 3087000},
      {1.0 / 44100.0 * 0.999, 4456448, 0},
      {-3.0, 4456448, 0},
      {-1e-9, 4456448, 0},
      {101.06, 4456448, 4456447},
      {1e9, 4423680, 4423679},
      {4456447.0 / 44100.0 + 1e-6, 4456448, 4456447},
      {10.0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clampedStartFrame(c.start, c.total), c.frame) << c.start << " " << c.total;
  }
}

TEST(PlaybackClockValue, ProductFirstThenOffset) {
  EXPECT_EQ(kSecondsPerFrame, 2.2675736961451248e-05);
  EXPECT_EQ(clockFromFrames(0, 28.200000762939453), 28.200000762939453);
  EXPECT_EQ(clockFromFrames(44100, 70.0), 71.0);
  EXPECT_EQ(clockFromFrames(12345, 28.200000762939453),
            12345.0 * 2.2675736961451248e-05 + 28.200000762939453);
  // The count is unsigned 32-bit: the largest count stays positive.
  EXPECT_GT(clockFromFrames(0xFFFFFFFFu, 0.0), 97000.0);
}

TEST_F(PlaybackClock, ScenesStartAtTheirFramesAndPlayTheRestOfTheBuffer) {
  const struct {
    int scene;
    int64_t frame;
    double offset;
  } cases[] = {{0, 0, 0.0}, {1, 1243620, 28.200000762939453}, {2, 3087000, 70.0}};
  openWaveDevice();
  for (const auto& c : cases) {
    playBufferFrom(buffer.data(), kTotalFrames, c.offset, 100.0);
    EXPECT_EQ(startFrameOfPlay(), c.frame) << c.scene;
    EXPECT_EQ(fake.playedCount, static_cast<uint32_t>(kTotalFrames - c.frame)) << c.scene;
    EXPECT_EQ(readClock(), c.offset);
    fake.frames = 441;
    EXPECT_EQ(readClock(), 441 * kSecondsPerFrame + c.offset);
  }
}

TEST_F(PlaybackClock, OutOfRangeStartsStayInsideTheBuffer) {
  openWaveDevice();
  playBufferFrom(buffer.data(), kTotalFrames, -2.5, 100.0);
  EXPECT_EQ(startFrameOfPlay(), 0);
  EXPECT_EQ(fake.playedCount, static_cast<uint32_t>(kTotalFrames));
  EXPECT_EQ(readClock(), -2.5);  // the clock keeps the requested start
  playBufferFrom(buffer.data(), kTotalFrames, 500.0, 100.0);
  EXPECT_EQ(startFrameOfPlay(), kTotalFrames - 1);
  EXPECT_EQ(fake.playedCount, 1u);
}

TEST_F(PlaybackClock, OpenResetsTheClockAndStartPlaybackUsesTheTimeline) {
  openWaveDevice();
  EXPECT_EQ(fake.openCalls, 1);
  EXPECT_EQ(fake.playCalls, 0);  // open, idle
  EXPECT_EQ(readClock(), 0.0);
  EXPECT_EQ(playbackEndTime(), 100.0);
  // Without a rendered sample buffer the device gets nothing to play, but the clock starts.
  startPlayback(1);
  EXPECT_EQ(fake.playCalls, 1);
  EXPECT_EQ(playbackStartOffset(), 28.200000762939453);
  EXPECT_FALSE(playbackUsesFallbackClock());
}

TEST_F(PlaybackClock, PauseAndResumeKeepTheClockContinuous) {
  openWaveDevice();
  playBufferFrom(buffer.data(), kTotalFrames, 70.0, 100.0);
  fake.frames = 44100;
  const double before = readClock();
  togglePause();
  EXPECT_TRUE(playbackPaused());
  EXPECT_TRUE(fake.paused);
  EXPECT_EQ(readClock(), before);  // the device's count stands still while paused
  togglePause();
  EXPECT_FALSE(playbackPaused());
  EXPECT_FALSE(fake.paused);
  EXPECT_EQ(readClock(), before);
  fake.frames += 22050;
  EXPECT_EQ(readClock(), 66150 * kSecondsPerFrame + 70.0);
  EXPECT_EQ(fake.calls, (std::vector<char>{'o', 'p', 'z', 'r'}));
}

TEST_F(PlaybackClock, TogglePauseDoesNothingBeforeTheDeviceOpens) {
  togglePause();
  togglePause();
  togglePause();
  EXPECT_FALSE(playbackPaused());
  EXPECT_TRUE(fake.calls.empty());
  openWaveDevice();
  playBufferFrom(buffer.data(), kTotalFrames, 0.0, 100.0);
  EXPECT_FALSE(playbackPaused());
  togglePause();  // the first press after loading pauses
  EXPECT_TRUE(playbackPaused());
  EXPECT_EQ(fake.calls, (std::vector<char>{'o', 'p', 'z'}));
}

TEST_F(PlaybackClock, FallbackClockRunsInRealTimeAndHonoursPause) {
  for (const bool hasDevice : {true, false}) {
    SCOPED_TRACE(hasDevice ? "device fails to open" : "no device");
    resetPlayback();
    fake = FakeDevice();
    fake.opens = false;
    setAudioDevice(hasDevice ? &kFakeDevice : nullptr);
    openWaveDevice();
    EXPECT_TRUE(playbackUsesFallbackClock());
    fakeNow += 3.0;
    EXPECT_EQ(readClock(), 0.0);  // stands at the start until playback starts
    playBufferFrom(buffer.data(), kTotalFrames, 70.0, 100.0);
    EXPECT_EQ(fake.playCalls, 0);
    EXPECT_EQ(readClock(), 70.0);
    fakeNow += 12.5;
    EXPECT_EQ(readClock(), 82.5);
    togglePause();
    fakeNow += 40.0;
    EXPECT_EQ(readClock(), 82.5);
    togglePause();
    fakeNow += 18.0;
    EXPECT_EQ(readClock(), 100.5);  // runs past the end time, so the run ends by itself
    EXPECT_TRUE(fake.calls.size() == (hasDevice ? 1u : 0u));
  }
}

// A device whose count stands still for 2 s while it plays has stopped: the fallback clock
// goes on from where the device stopped, so the picture moves on and the run reaches its end.
// The device is still told of pauses and seeks, and when it counts again (it was only starved
// on a loaded machine) the picture follows its sound again.
TEST_F(PlaybackClock, ADeviceThatStopsCountingHandsOverToTheFallbackClock) {
  openWaveDevice();
  playBufferFrom(buffer.data(), kTotalFrames, 70.0, 100.0);
  fakeNow += 1.0;
  fake.frames = 44100;
  EXPECT_EQ(readClock(), 71.0);
  fakeNow += 1.9;
  EXPECT_EQ(readClock(), 71.0);  // standing, not yet long enough
  EXPECT_FALSE(playbackUsesFallbackClock());
  fakeNow += 0.2;
  EXPECT_EQ(readClock(), 71.0);  // the handover keeps the value
  EXPECT_TRUE(playbackUsesFallbackClock());
  fakeNow += 10.0;
  EXPECT_EQ(readClock(), 81.0);
  // Pause goes on working on the fallback clock, and the device is paused and resumed too.
  togglePause();
  EXPECT_TRUE(fake.paused);
  fakeNow += 30.0;
  EXPECT_EQ(readClock(), 81.0);
  togglePause();
  EXPECT_FALSE(fake.paused);
  fakeNow += 20.0;
  EXPECT_EQ(readClock(), 101.0);
  EXPECT_EQ(fake.calls, (std::vector<char>{'o', 'p', 'z', 'r'}));
}

TEST_F(PlaybackClock, AStalledDeviceThatCountsAgainCarriesThePictureAgain) {
  openWaveDevice();
  playBufferFrom(buffer.data(), kTotalFrames, 28.2, 100.0);
  fake.frames = 44100;
  fakeNow += 1.0;
  EXPECT_EQ(readClock(), 44100 * kSecondsPerFrame + 28.2);
  fakeNow += 3.0;  // starved: the count stands
  readClock();
  EXPECT_TRUE(playbackUsesFallbackClock());
  fakeNow += 1.0;
  EXPECT_DOUBLE_EQ(readClock(), 44100 * kSecondsPerFrame + 28.2 + 1.0);
  fake.frames = 2 * 44100;  // it plays again: the picture goes back to its sound
  EXPECT_EQ(readClock(), 2 * 44100 * kSecondsPerFrame + 28.2);
  EXPECT_FALSE(playbackUsesFallbackClock());
  // A seek while stalled reaches the device; its count from the new place carries the clock.
  fakeNow += 2.5;
  readClock();
  ASSERT_TRUE(playbackUsesFallbackClock());
  seekTo(50.0);
  EXPECT_EQ(fake.calls.back(), 's');
  EXPECT_EQ(startFrameOfPlay(), clampedStartFrame(50.0, kTotalFrames));
  fakeNow += 1.0;
  EXPECT_EQ(readClock(), 51.0);  // the fallback runs from the seek until the device counts
  fake.frames = 22050;
  EXPECT_EQ(readClock(), 22050 * kSecondsPerFrame + 50.0);
  EXPECT_FALSE(playbackUsesFallbackClock());
}

// A count standing while paused, a slow start and a device counting on are no loss.
TEST_F(PlaybackClock, ACountThatStandsOnlyWhilePausedOrAtTheStartIsNoLoss) {
  openWaveDevice();
  playBufferFrom(buffer.data(), kTotalFrames, 28.2, 100.0);
  fakeNow += 1.5;  // the device counts nothing yet
  EXPECT_EQ(readClock(), 28.2);
  fake.frames = 441;
  fakeNow += 0.01;
  EXPECT_EQ(readClock(), 441 * kSecondsPerFrame + 28.2);
  togglePause();
  fakeNow += 60.0;
  EXPECT_EQ(readClock(), 441 * kSecondsPerFrame + 28.2);
  togglePause();
  fakeNow += 1.5;  // resumed; its count starts again a little later
  EXPECT_EQ(readClock(), 441 * kSecondsPerFrame + 28.2);
  EXPECT_FALSE(playbackUsesFallbackClock());
  for (int step = 0; step < 200; ++step) {
    fakeNow += 0.5;
    fake.frames += 22050;
    EXPECT_EQ(readClock(), fake.frames * kSecondsPerFrame + 28.2);
  }
  EXPECT_FALSE(playbackUsesFallbackClock());
}

// A device that is slow to start (its count stands at 0 for seconds after the play, the
// seek or the resume) keeps the picture with it; one that never starts, or that stops after
// it counted, hands over. The table gives the seconds the count stands before its first
// change, and whether the picture goes on by the fallback clock at the end of that wait.
TEST_F(PlaybackClock, ASlowFirstCountIsNoStallButANeverStartingDeviceIs) {
  struct Case {
    const char* what;
    char before;  // 'p' the wait follows the play, 's' a seek, 'r' a resume
    double standing;
    bool fallback;
  };
  const Case cases[] = {
      {"slow start after the play", 'p', 2.6, false},
      {"slower start after the play", 'p', 9.5, false},
      {"no start at all", 'p', 10.5, true},
      {"slow start after a seek", 's', 4.0, false},
      {"slow start after a resume", 'r', 4.0, false},
      {"no start after a resume", 'r', 12.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetPlayback();
    fake = FakeDevice();
    openWaveDevice();
    playBufferFrom(buffer.data(), kTotalFrames, 28.2, 100.0);
    if (c.before != 'p') {
      fakeNow += 1.0;
      fake.frames = 44100;
      EXPECT_EQ(readClock(), 44100 * kSecondsPerFrame + 28.2);
      if (c.before == 's') {
        seekTo(50.0);
      } else {
        togglePause();
        fakeNow += 20.0;
        readClock();
        togglePause();
      }
    }
    const double start = readClock();
    for (int step = 0; step < 4; ++step) {  // read along the way, as every frame does
      fakeNow += c.standing / 5.0;
      readClock();
    }
    fakeNow += c.standing / 5.0;
    const double at = readClock();
    EXPECT_EQ(playbackUsesFallbackClock(), c.fallback);
    EXPECT_EQ(at, start);  // the picture waited for the sound, or hands over from where it stood
    if (c.fallback) {
      fakeNow += 1.0;
      EXPECT_NEAR(readClock(), start + 1.0, 1e-9);
    }
  }
}

// A device that says its output is lost hands the picture to the fallback clock at once;
// when it is back, it is sought to the picture's time (paused or playing as the run is),
// and its count carries the clock again from there. The picture goes on through the loss; it
// steps back by the new output's delay before its first frame is heard (here 0.1 s).
TEST_F(PlaybackClock, ALostDeviceHandsOverAtOnceAndIsSoughtToThePictureWhenBack) {
  for (const bool pausedWhileLost : {false, true}) {
    SCOPED_TRACE(pausedWhileLost ? "paused while lost" : "playing");
    resetPlayback();
    fake = FakeDevice();
    openWaveDevice();
    playBufferFrom(buffer.data(), kTotalFrames, 70.0, 100.0);
    fakeNow += 1.0;
    fake.frames = 44100;
    EXPECT_EQ(readClock(), 71.0);
    fake.output = AudioOutputState::kLost;
    fakeNow += 0.5;
    EXPECT_EQ(readClock(), 71.0);  // the count stands; the picture goes on from there
    EXPECT_TRUE(playbackUsesFallbackClock());
    fakeNow += 3.0;
    EXPECT_NEAR(readClock(), 74.0, 1e-9);
    if (pausedWhileLost) {
      togglePause();
      fakeNow += 5.0;
      EXPECT_NEAR(readClock(), 74.0, 1e-9);
    }
    fake.calls.clear();
    fake.output = AudioOutputState::kBack;
    fakeNow += 0.5;
    const double expected = pausedWhileLost ? 74.0 : 74.5;
    EXPECT_NEAR(readClock(), expected, 1e-9);
    ASSERT_EQ(fake.calls, (std::vector<char>{'s'}));
    EXPECT_EQ(startFrameOfPlay(), clampedStartFrame(expected, kTotalFrames));
    EXPECT_EQ(fake.paused, pausedWhileLost);
    if (pausedWhileLost) {
      togglePause();
    }
    // Until the new output is heard the fallback goes on; then the device's count does.
    fakeNow += 0.2;
    EXPECT_NEAR(readClock(), expected + 0.2, 1e-9);
    EXPECT_TRUE(playbackUsesFallbackClock());
    fake.frames = 4410;
    EXPECT_NEAR(readClock(), expected + 0.1, 1e-9);
    EXPECT_FALSE(playbackUsesFallbackClock());
  }
}

// Mute only silences the buffer; the played region and the clock are those of sound.
TEST_F(PlaybackClock, SilentBufferPlaysAndClocksAlike) {
  std::vector<int16_t> loud(buffer.size(), 1000);
  std::vector<double> clocks;
  std::vector<uint32_t> counts;
  for (std::vector<int16_t>* samples : {&loud, &buffer}) {
    resetPlayback();
    fake = FakeDevice();
    openWaveDevice();
    playBufferFrom(samples->data(), kTotalFrames, 28.200000762939453, 100.0);
    counts.push_back(fake.playedCount);
    fake.frames = 123456;
    clocks.push_back(readClock());
  }
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_EQ(clocks[0], clocks[1]);
}

// Seeking: the clock moves to the new time at once, the device goes on from that frame of
// the buffer (the rest of it, as a play from that time), and a pause stays a pause.
TEST_F(PlaybackClock, SeekMovesClockAndSoundTogether) {
  struct Case {
    const char* what;
    bool paused;
    double played;     // seconds the device played since the start at 28.2 s
    double by;         // seekBy's step; NaN: seekTo(0)
    double clock;      // the clock right after the seek
    int64_t frame;     // the device's new first frame
  };
  const double home = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"on while playing", false, 2.0, 5.0, 35.200000762939453, 1552320},
      {"back while playing", false, 2.0, -5.0, 25.200000762939453, 1111320},
      {"on while paused", true, 2.0, 5.0, 35.200000762939453, 1552320},
      {"back past the start holds at 0", false, 1.0, -40.0, 0.0, 0},
      {"back past the start while paused", true, 1.0, -40.0, 0.0, 0},
      {"home while playing", false, 3.0, home, 0.0, 0},
      {"home while paused", true, 3.0, home, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetPlayback();
    fake = FakeDevice();
    openWaveDevice();
    playBufferFrom(buffer.data(), kTotalFrames, 28.200000762939453, 100.0);
    fake.frames = static_cast<uint32_t>(c.played * 44100);
    if (c.paused) togglePause();
    fake.calls.clear();
    if (std::isnan(c.by)) {
      seekTo(0.0);
    } else {
      seekBy(c.by);
    }
    EXPECT_EQ(fake.calls, (std::vector<char>{'s'}));
    EXPECT_EQ(startFrameOfPlay(), c.frame);
    EXPECT_EQ(fake.playedCount, static_cast<uint32_t>(kTotalFrames - c.frame));
    EXPECT_NEAR(readClock(), c.clock, 1e-9);
    EXPECT_EQ(playbackPaused(), c.paused);
    EXPECT_EQ(fake.paused, c.paused);
    // From there the clock follows the device again (standing while paused).
    if (!c.paused) fake.frames = 4410;
    EXPECT_NEAR(readClock(), c.clock + (c.paused ? 0.0 : 0.1), 1e-9);
    if (c.paused) {
      togglePause();
      fake.frames = 4410;
      EXPECT_NEAR(readClock(), c.clock + 0.1, 1e-9);
    }
  }
}

// Past the end time the clock stands beyond it (the run ends as it does at the end); the
// device gets the buffer's last frame, never a play outside it.
TEST_F(PlaybackClock, SeekPastTheEndGoesBeyondTheEndTime) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    resetPlayback();
    fake = FakeDevice();
    openWaveDevice();
    playBufferFrom(buffer.data(), kTotalFrames, 70.0, 100.0);
    fake.frames = 27 * 44100;  // at 97 s
    if (paused) togglePause();
    seekBy(5.0);
    EXPECT_GT(readClock(), playbackEndTime());
    EXPECT_NEAR(readClock(), 102.0, 1e-9);
    EXPECT_EQ(startFrameOfPlay(), kTotalFrames - 1);
    EXPECT_EQ(fake.playedCount, 1u);
    seekBy(5.0);  // further on stays beyond it
    EXPECT_NEAR(readClock(), 107.0, 1e-9);
  }
}

TEST_F(PlaybackClock, SeekDoesNothingBeforePlaybackStarts) {
  seekBy(5.0);
  seekTo(0.0);
  openWaveDevice();
  seekBy(5.0);
  seekBy(-5.0);
  EXPECT_TRUE(fake.calls == (std::vector<char>{'o'}));
  EXPECT_EQ(readClock(), 0.0);
}

// Without a device the fallback clock moves alike, and honours pause after the seek.
TEST_F(PlaybackClock, SeekMovesTheFallbackClock) {
  fake.opens = false;
  openWaveDevice();
  playBufferFrom(buffer.data(), kTotalFrames, 28.200000762939453, 100.0);
  fakeNow += 2.0;
  seekBy(5.0);
  EXPECT_NEAR(readClock(), 35.200000762939453, 1e-9);
  fakeNow += 1.0;
  EXPECT_NEAR(readClock(), 36.200000762939453, 1e-9);
  togglePause();
  seekBy(-10.0);
  fakeNow += 4.0;
  EXPECT_NEAR(readClock(), 26.200000762939453, 1e-9);  // held while paused
  seekTo(0.0);
  EXPECT_EQ(readClock(), 0.0);
  togglePause();
  fakeNow += 0.5;
  EXPECT_NEAR(readClock(), 0.5, 1e-9);
  seekBy(-3.0);
  EXPECT_EQ(readClock(), 0.0);
  EXPECT_EQ(fake.playCalls, 0);
}

}  // namespace
