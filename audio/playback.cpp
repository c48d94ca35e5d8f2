#include "audio/playback.h"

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
};

PlaybackState state;

// A device whose count stands still this long while it plays, unpaused, has stopped playing
// (its sound server ended, it was unplugged, or it is starved on a loaded machine): the
// picture would freeze and the run never reach its end time. Devices start within a fraction
// of a second and then count on without a break; the margin covers a slow start.
constexpr double kStalledDeviceSeconds = 2.0;

// The device's clock, or, while its count stands still too long, the fallback clock from
// where the device stopped. A stalled device is still told of every pause and seek, and once
// its count moves again the picture follows its sound again: a device that was only starved
// for a while must not leave the sound going on through a pause the picture makes.
double readDeviceClock() {
  const uint32_t count = audioDevice->framesPlayed();
  const double clock = clockFromFrames(count, state.startOffset);
  if (!state.playing) return clock;
  const double now = timeSource();
  if (state.paused) return state.deviceStalled ? state.fallbackClock.read(now) : clock;
  if (count != state.lastDeviceCount) {
    state.lastDeviceCount = count;
    state.lastDeviceChangeAt = now;
    if (state.deviceStalled) writeDebugLog("The audio device counts again: the picture follows its sound.\n");
    state.deviceStalled = false;
    return clock;
  }
  if (state.deviceStalled) return state.fallbackClock.read(now);
  if (now - state.lastDeviceChangeAt < kStalledDeviceSeconds) return clock;
  state.deviceStalled = true;
  state.fallbackClock.start(clock, now);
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
  state.lastDeviceCount = 0;
  state.lastDeviceChangeAt = timeSource();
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
  // The count stands still while paused; the wait for its next change starts again here.
  state.lastDeviceChangeAt = timeSource();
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
  state.lastDeviceCount = 0;
  state.lastDeviceChangeAt = timeSource();
  if (!state.deviceWorks) return;
  // The same start frame and length rule as a play from that time. Past the end time the
  // clock stands beyond it, so the next frame ends the run.
  const int16_t* frames = state.playedFrames;
  const int32_t totalFrames = state.playedTotalFrames;
  const int32_t startFrame = clampedStartFrame(time, totalFrames);
  const uint32_t frameCount = totalFrames > 0 ? static_cast<uint32_t>(totalFrames - startFrame) : 0u;
  audioDevice->seek(frames == nullptr ? nullptr : frames + 2 * static_cast<int64_t>(startFrame),
                    frames == nullptr ? 0u : frameCount);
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
