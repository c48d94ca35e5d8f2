// The audio output on Linux: an SDL2 audio device at 44100 Hz, signed 16-bit, stereo, fed
// from the sample buffer by SDL's audio callback. The played count follows the frames the
// callback has handed over, moved on in real time between two callbacks, so that the clock
// runs smoothly instead of in steps of one device buffer.
#include "audio/linux/audio_device_sdl.h"

#include "audio/sound_format.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRate = kSoundSampleRate;
constexpr int kChannels = kSoundChannelCount;

SDL_AudioDeviceID device = 0;

// Shared with the callback thread; guarded by SDL_LockAudioDevice.
const int16_t* source = nullptr;  // the frames being played
uint32_t sourceFrames = 0;
uint32_t handedFrames = 0;   // frames of the source given to the device so far
uint32_t chunkStart = 0;     // handed count before the latest callback (or the resume point)
uint32_t chunkEnd = 0;       // handed count after it
Uint64 chunkTicks = 0;       // performance counter at that callback (or at the resume)

// Main thread only.
bool paused = false;
uint32_t reported = 0;  // last count returned; the count never goes back

void SDLCALL fillAudio(void*, Uint8* stream, int length) {
  const uint32_t wanted = static_cast<uint32_t>(length) / (kChannels * sizeof(int16_t));
  const uint32_t left = sourceFrames - handedFrames;
  const uint32_t frames = std::min(wanted, left);
  if (frames > 0) {
    std::memcpy(stream, source + static_cast<size_t>(handedFrames) * kChannels,
                static_cast<size_t>(frames) * kChannels * sizeof(int16_t));
  }
  std::memset(stream + static_cast<size_t>(frames) * kChannels * sizeof(int16_t), 0,
              static_cast<size_t>(wanted - frames) * kChannels * sizeof(int16_t));
  chunkStart = handedFrames;
  handedFrames += frames;
  chunkEnd = handedFrames;
  chunkTicks = SDL_GetPerformanceCounter();
}

bool openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "No audio output (%s): the production plays silently.\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec wanted = {};
  wanted.freq = kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = 1024;
  wanted.callback = fillAudio;
  SDL_AudioSpec obtained = {};
  // No changes allowed: SDL converts to whatever the hardware takes.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    std::fprintf(stderr, "No audio device (%s): the production plays silently.\n", SDL_GetError());
    return false;
  }
  return true;  // SDL opens devices paused: idle until play
}

void play(const int16_t* frames, uint32_t frameCount) {
  SDL_PauseAudioDevice(device, 1);
  SDL_LockAudioDevice(device);
  source = frames;
  sourceFrames = frames != nullptr ? frameCount : 0;
  handedFrames = chunkStart = chunkEnd = 0;
  chunkTicks = SDL_GetPerformanceCounter();
  SDL_UnlockAudioDevice(device);
  reported = 0;
  paused = false;
  SDL_PauseAudioDevice(device, 0);
}

uint32_t estimate() {
  SDL_LockAudioDevice(device);
  const uint32_t start = chunkStart, end = chunkEnd;
  const Uint64 ticks = chunkTicks;
  SDL_UnlockAudioDevice(device);
  const double elapsed =
      static_cast<double>(SDL_GetPerformanceCounter() - ticks) / SDL_GetPerformanceFrequency();
  const double moved = std::min(elapsed * kRate, static_cast<double>(end - start));
  const uint32_t count = start + static_cast<uint32_t>(moved);
  reported = std::max(reported, count);
  return reported;
}

void pause() {
  if (paused) return;
  estimate();  // the count stands at this value while paused
  paused = true;
  SDL_PauseAudioDevice(device, 1);
}

void resume() {
  if (!paused) return;
  // Go on from where the count stood, in real time until the next callback.
  SDL_LockAudioDevice(device);
  chunkStart = std::min(reported, handedFrames);
  chunkEnd = handedFrames;
  chunkTicks = SDL_GetPerformanceCounter();
  SDL_UnlockAudioDevice(device);
  paused = false;
  SDL_PauseAudioDevice(device, 0);
}

uint32_t framesPlayed() { return paused ? reported : estimate(); }

const AudioDevice kSdlAudioDevice = {openDevice, play, pause, resume, framesPlayed};

}  // namespace

const AudioDevice& sdlAudioDevice() { return kSdlAudioDevice; }
