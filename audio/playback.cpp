// Until the audio device lands, the clock is the monotonic fallback from the scene's start.
#include "audio/playback.h"

#include "audio/pausable_clock.h"
#include "render/scene_timeline.h"

namespace {
PausableClock fallbackClock;
bool started = false;
}

void openWaveDevice() {}

void startPlayback(int sceneIndex) {
  if (sceneIndex < 0 || sceneIndex >= kSceneCount) sceneIndex = 0;
  fallbackClock.start(kSceneTimeline[sceneIndex].startTime, monotonicSeconds());
  started = true;
}

void togglePause() {
  if (started) fallbackClock.togglePause(monotonicSeconds());
}

double readClock() { return started ? fallbackClock.read(monotonicSeconds()) : 0.0; }
