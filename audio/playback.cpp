#include "audio/playback.h"

#include "audio/pausable_clock.h"
#include "audio/sound_renderer.h"
#include "base/scene_times.h"

namespace {

const AudioDevice* audioDevice = nullptr;  // set by the OS entry
double (*timeSource)() = monotonicSeconds;

bool deviceOpened = false;  // openWaveDevice has run
bool deviceWorks = false;   // ... and the device opened
bool playing = false;       // playFrom has run: the fallback clock runs from here
bool paused = false;
double startOffset = 0.0;
double endTime = kEndTime;
PausableClock fallbackClock;  // carries the picture when no device plays

}  // namespace

void setAudioDevice(const AudioDevice* device) { audioDevice = device; }

void openWaveDevice() {
  deviceWorks = audioDevice != nullptr && audioDevice->open();
  deviceOpened = true;
  paused = false;
  startOffset = 0.0;
  endTime = kEndTime;
  playing = false;
}

int32_t clampedStartFrame(double startTime, int32_t totalFrames) {
  if (totalFrames <= 0) return 0;
  const double product = 44100.0 * startTime;
  if (!(product > 0.0)) return 0;  // negative, zero or not a number
  if (product >= static_cast<double>(totalFrames - 1)) return totalFrames - 1;
  return static_cast<int32_t>(product);  // truncation toward zero
}

double clockFromFrames(uint32_t framesPlayed, double startOffset) {
  return static_cast<double>(framesPlayed) * kSecondsPerFrame + startOffset;
}

void playBufferFrom(const int16_t* frames, int32_t totalFrames, double startTime,
                    double endTimeValue) {
  endTime = endTimeValue;
  startOffset = startTime;
  // A new play starts unpaused, as a reset device does.
  paused = false;
  playing = true;
  fallbackClock.start(startTime, timeSource());
  if (!deviceWorks) return;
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
  if (!deviceOpened) return;
  paused = !paused;
  fallbackClock.togglePause(timeSource());
  if (!deviceWorks) return;
  if (paused) {
    audioDevice->pause();
  } else {
    audioDevice->resume();
  }
}

double readClock() {
  if (deviceWorks) return clockFromFrames(audioDevice->framesPlayed(), startOffset);
  // The fallback stands at the start offset until playback starts, like an idle device.
  if (!playing) return startOffset;
  return fallbackClock.read(timeSource());
}

bool playbackPaused() { return paused; }
bool playbackUsesFallbackClock() { return !deviceWorks; }
double playbackStartOffset() { return startOffset; }
double playbackEndTime() { return endTime; }

void setPlaybackTimeSource(double (*now)()) { timeSource = now != nullptr ? now : monotonicSeconds; }

void resetPlayback() {
  playing = false;
  deviceOpened = false;
  deviceWorks = false;
  paused = false;
  startOffset = 0.0;
  endTime = kEndTime;
  fallbackClock = PausableClock();
}
