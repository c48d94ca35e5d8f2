#include "audio/web/audio_device_web.h"

#include <emscripten.h>

#include <cstdint>

#include "audio/sound_format.h"

namespace {

// The page's audio context is made (or resumed) by the "Offend!" click, which browsers ask
// for before a page may sound; the frames stay in the program's memory, and each play or
// seek copies them once into an AudioBuffer and starts a source from the given frame.

// clang-format off
EM_JS(int, webAudioOpen, (int sampleRate), {
  return ombreAudio.open(sampleRate) ? 1 : 0;
});

EM_JS(void, webAudioStart, (const int16_t* frames, uint32_t frameCount, int paused), {
  ombreAudio.start(HEAP16.subarray(frames >> 1, (frames >> 1) + frameCount * 2), frameCount, paused !== 0);
});

EM_JS(void, webAudioPause, (), { ombreAudio.pause(); });

EM_JS(void, webAudioResume, (), { ombreAudio.resume(); });

EM_JS(double, webAudioFramesPlayed, (), { return ombreAudio.framesPlayed(); });
// clang-format on

bool paused = false;

bool open() {
  paused = false;
  return webAudioOpen(kSoundSampleRate) != 0;
}

void play(const int16_t* frames, uint32_t frameCount) {
  paused = false;
  webAudioStart(frames, frameCount, 0);
}

void seek(const int16_t* frames, uint32_t frameCount) { webAudioStart(frames, frameCount, paused ? 1 : 0); }

void pause() {
  paused = true;
  webAudioPause();
}

void resume() {
  paused = false;
  webAudioResume();
}

uint32_t framesPlayed() {
  const double frames = webAudioFramesPlayed();
  return frames <= 0.0 ? 0u : static_cast<uint32_t>(frames);
}

constexpr AudioDevice kWebAudioDevice = {open, play, seek, pause, resume, framesPlayed};

}  // namespace

const AudioDevice& webAudioDevice() { return kWebAudioDevice; }
