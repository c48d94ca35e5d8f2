#include "audio/playback.h"

#include <cstdio>

#include "audio/pausable_clock.h"
#include "audio/sound_renderer.h"
#include "base/debug_log.h"
#include "base/scene_times.h"

namespace {

const AudioDevice* audioDevice = nullptr;  // set by the OS entry
double (*timeSource)() = monotonicSeconds;

// Everything a run of playback changes; a new record is the state before openWaveDevice.
struct PlaybackState {
  bool deviceOpened = false;  // openWaveDevice has run
  bool deviceWorks = false;   // ... and the device opened
  bool deviceStalled = false;  // its count stood still too long: the fallback clock carries the picture
  bool playing = false;       // playFrom has run: the fallback clock runs from here
  bool paused = false;
  double startOffset = 0.0;
  double endTime = kEndTime;
  const int16_t* playedFrames = nullptr;  // the buffer of the latest play, for seeking in it
  int32_t playedTotalFrames = 0;
  PausableClock fallbackClock;  // carries the picture when no device plays
  uint32_t lastDeviceCount = 0;    // the device's count at its last change
  double lastDeviceChangeAt = 0.0;  // real time of that change (or of the play or the resume)
  bool deviceCounted = false;  // the count moved since the latest play, seek or resume
  bool deviceLost = false;     // the device said its output was gone; it says when it is back
};

PlaybackState state;

// A device whose count stands still this long while it plays, unpaused, has stopped playing
// (its sound server ended, it was unplugged, or it is starved on a loaded machine): the
// picture would freeze and the run never reach its end time. Once a device counts it counts
// on without a break; the margin covers a moment of starvation.
constexpr double kStalledDeviceSeconds = 2.0;

// Until its count first moves after a play, a seek or a resume, a device is only starting:
// a sound server may take a few seconds to begin a stream on a busy machine, and the picture
// waits for the sound meanwhile. A device that has not counted at all for this long never
// started, and the picture goes on without it.
constexpr double kFirstCountSeconds = 10.0;

// The fallback clock carries the picture from `clock` on, paused or running as playback is.
void handOverToFallbackClock(double clock, double now) {
  state.deviceStalled = true;
  state.fallbackClock.start(clock, now);
  if (state.paused) state.fallbackClock.togglePause(now);
}

// The device's count starts again from 0 at the new place: the wait for its first change
// starts here.
void restartCountWatch() {
  state.lastDeviceCount = 0;
  state.lastDeviceChangeAt = timeSource();
  state.deviceCounted = false;
}

// Seeks the device to `time` within the latest play's buffer: the same start frame and
// length rule as a play from that time.
void seekDeviceTo(double time) {
  const int16_t* frames = state.playedFrames;
  const int32_t totalFrames = state.playedTotalFrames;
  const int32_t startFrame = clampedStartFrame(time, totalFrames);
  const uint32_t frameCount = totalFrames > 0 ? static_cast<uint32_t>(totalFrames - startFrame) : 0u;
  audioDevice->seek(frames == nullptr ? nullptr : frames + 2 * static_cast<int64_t>(startFrame),
                    frames == nullptr ? 0u : frameCount);
}

// The device's clock, or, while its count stands still too long or its output is lost, the
// fallback clock from where the device stopped. A stalled device is still told of every
// pause and seek, and once its count moves again the picture follows its sound again: a
// device that was only starved for a while must not leave the sound going on through a
// pause the picture makes. A lost device that comes back goes on from the picture's time.
double readDeviceClock() {
  const uint32_t count = audioDevice->framesPlayed();
  const AudioOutputState output =
      audioDevice->outputState != nullptr ? audioDevice->outputState() : AudioOutputState::kPlaying;
  const double clock = clockFromFrames(count, state.startOffset);
  if (!state.playing) return clock;
  const double now = timeSource();
  if (output == AudioOutputState::kLost) {
    // The device says so itself: no wait for its count.
    if (!state.deviceStalled) handOverToFallbackClock(clock, now);
    if (!state.deviceLost) {
      writeDebugLog("The sound is lost: the picture goes on by the system clock, and the audio device "
                    "is tried again every second.\n");
    }
    state.deviceLost = true;
    return state.fallbackClock.read(now);
  }
  if (output == AudioOutputState::kBack && state.deviceStalled) {
    const double time = state.fallbackClock.read(now);
    state.startOffset = time;
    restartCountWatch();
    seekDeviceTo(time);
    char line[96];
    std::snprintf(line, sizeof line, "The sound is back, from %.3f s of the picture.\n", time);
    writeDebugLog(line);
    return time;
  }
  if (state.paused) return state.deviceStalled ? state.fallbackClock.read(now) : clock;
  if (count != state.lastDeviceCount) {
    state.lastDeviceCount = count;
    state.lastDeviceChangeAt = now;
    state.deviceCounted = true;
    if (state.deviceStalled && !state.deviceLost) {
      writeDebugLog("The audio device counts again: the picture follows its sound.\n");
    }
    state.deviceStalled = false;
    state.deviceLost = false;
    return clock;
  }
  if (state.deviceStalled) return state.fallbackClock.read(now);
  const double allowance = state.deviceCounted ? kStalledDeviceSeconds : kFirstCountSeconds;
  if (now - state.lastDeviceChangeAt < allowance) return clock;
  handOverToFallbackClock(clock, now);
  writeDebugLog("The audio device stopped counting: the picture goes on by the system clock.\n");
  return clock;
}

}  // namespace

void setAudioDevice(const AudioDevice* device) { audioDevice = device; }

void openWaveDevice() {
  state = PlaybackState();
  state.deviceWorks = audioDevice != nullptr && audioDevice->open();
  state.deviceOpened = true;
}

int32_t clampedStartFrame(double startTime, int32_t totalFrames) {
  if (totalFrames <= 0) return 0;
  const int64_t frame = soundFrameAtTime(startTime);
  return frame >= totalFrames - 1 ? totalFrames - 1 : static_cast<int32_t>(frame);
}

double clockFromFrames(uint32_t framesPlayed, double startOffset) {
  return static_cast<double>(framesPlayed) * kSecondsPerFrame + startOffset;
}

void playBufferFrom(const int16_t* frames, int32_t totalFrames, double startTime,
                    double endTimeValue) {
  state.endTime = endTimeValue;
  state.startOffset = startTime;
  // A new play starts unpaused, as a reset device does.
  state.paused = false;
  state.playing = true;
  state.playedFrames = frames;
  state.playedTotalFrames = totalFrames;
  state.fallbackClock.start(startTime, timeSource());
  restartCountWatch();
  state.deviceStalled = false;
  if (!state.deviceWorks) return;
  const int32_t startFrame = clampedStartFrame(startTime, totalFrames);
  const uint32_t frameCount =
      totalFrames > 0 ? static_cast<uint32_t>(totalFrames - startFrame) : 0u;
  audioDevice->play(frames == nullptr ? nullptr : frames + 2 * static_cast<int64_t>(startFrame),
                    frames == nullptr ? 0u : frameCount);
}

void playFrom(double startTime, double endTimeValue) {
  playBufferFrom(sampleBuffer(), soundTotalFrames(), startTime, endTimeValue);
}

void startPlayback(int sceneIndex) {
  // The launcher keeps the index inside the timeline; anything else starts at the first scene.
  if (sceneIndex < 0 || sceneIndex >= kSceneCount) sceneIndex = 0;
  playFrom(kSceneTimes[sceneIndex].startTime, kEndTime);
}

void togglePause() {
  if (!state.deviceOpened) return;
  state.paused = !state.paused;
  state.fallbackClock.togglePause(timeSource());
  // The count stands still while paused; the wait for its next change starts again here,
  // and after a resume the device takes its time to be heard again.
  state.lastDeviceChangeAt = timeSource();
  state.deviceCounted = false;
  if (!state.deviceWorks) return;
  if (state.paused) {
    audioDevice->pause();
  } else {
    audioDevice->resume();
  }
}

void seekTo(double time) {
  if (!state.playing) return;
  if (!(time > 0.0)) time = 0.0;  // before the start, or not a number
  state.startOffset = time;
  state.fallbackClock.moveTo(time, timeSource());
  // The device counts again from 0 at the new place; a stalled one stays stalled until then.
  restartCountWatch();
  if (!state.deviceWorks) return;
  // Past the end time the clock stands beyond it, so the next frame ends the run.
  seekDeviceTo(time);
}

void seekBy(double seconds) {
  if (!state.playing) return;
  seekTo(readClock() + seconds);
}

double readClock() {
  if (state.deviceWorks) return readDeviceClock();
  // The fallback stands at the start offset until playback starts, like an idle device.
  if (!state.playing) return state.startOffset;
  return state.fallbackClock.read(timeSource());
}

bool playbackPaused() { return state.paused; }
bool playbackUsesFallbackClock() { return !state.deviceWorks || state.deviceStalled; }
double playbackStartOffset() { return state.startOffset; }
double playbackEndTime() { return state.endTime; }

void setPlaybackTimeSource(double (*now)()) { timeSource = now != nullptr ? now : monotonicSeconds; }

void resetPlayback() { state = PlaybackState(); }
