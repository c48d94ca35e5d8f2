// The audio output on Linux: an SDL2 audio device at 44100 Hz, signed 16-bit, stereo, fed
// from the sample buffer by SDL's audio callback. The played count is the count of frames
// heard: the frames the callback has handed over, moved on in real time between two
// callbacks, less what SDL and the sound server still hold before the frames are heard.
// With PulseAudio the server says how much that is; otherwise it is taken as one device
// buffer.
#include "audio/linux/audio_device_sdl.h"

#include "audio/sound_format.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/linux/pulse_latency.h"

namespace {

constexpr int kRate = kSoundSampleRate;
constexpr int kChannels = kSoundChannelCount;
constexpr double kLatencyRequestInterval = 0.25;  // seconds between two questions to the server

SDL_AudioDeviceID device = 0;

// Shared with the callback thread and the server connection's thread; guarded by
// SDL_LockAudioDevice.
const int16_t* source = nullptr;  // the frames being played
uint32_t sourceFrames = 0;
uint32_t handedFrames = 0;   // frames of the source given to the device so far
uint32_t chunkStart = 0;     // handed count before the latest callback (or the resume point)
uint32_t chunkEnd = 0;       // handed count after it
Uint64 chunkTicks = 0;       // performance counter at that callback (or at the resume)
double heldFrames = 0.0;     // frames handed over but not heard yet, at a callback

// The latest measurements of heldFrames; their median is used, so that one late answer
// does not move the clock.
constexpr int kHeldSamples = 9;
double heldSamples[kHeldSamples] = {};
int heldSampleCount = 0;
int heldSampleNext = 0;

// Main thread only.
bool paused = false;
bool serverReportsLatency = false;
Uint64 lastLatencyRequest = 0;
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

double secondsSince(Uint64 ticks) {
  return static_cast<double>(SDL_GetPerformanceCounter() - ticks) / SDL_GetPerformanceFrequency();
}

// Frames of the latest chunk that have left SDL's hands since its callback (at most all).
double movedFrames() {
  return std::min(secondsSince(chunkTicks) * kRate, static_cast<double>(chunkEnd - chunkStart));
}

// The server's answer: it still holds `seconds` of this process's sound. What it holds
// beyond the part of the latest chunk that has not yet moved on is the delay from a
// callback to the hearing of its first frame.
void onServerLatency(double seconds) {
  SDL_LockAudioDevice(device);
  const double unmoved = static_cast<double>(chunkEnd - chunkStart) - movedFrames();
  heldSamples[heldSampleNext] = std::max(0.0, seconds * kRate - unmoved);
  heldSampleNext = (heldSampleNext + 1) % kHeldSamples;
  heldSampleCount = std::min(heldSampleCount + 1, kHeldSamples);
  double sorted[kHeldSamples];
  std::copy(heldSamples, heldSamples + heldSampleCount, sorted);
  std::nth_element(sorted, sorted + heldSampleCount / 2, sorted + heldSampleCount);
  heldFrames = sorted[heldSampleCount / 2];
  SDL_UnlockAudioDevice(device);
}

// ALSA's own reports of a missing card or an unknown device: the one line below says what
// the viewer needs to know.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool openDevice() {
  // SDL loads the same ALSA library, so the handler holds for its tries too.
  snd_lib_error_set_handler(ignoreAlsaMessage);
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
  // Until the server answers (or without a server that does): one device buffer.
  heldFrames = obtained.samples;
  const char* driver = SDL_GetCurrentAudioDriver();
  serverReportsLatency = driver != nullptr && std::string(driver) == "pulseaudio" && startPulseLatencyWatch();
  return true;  // SDL opens devices paused: idle until play
}

// Starts the callback on `frames` from their first one; the count starts again from 0.
void setSource(const int16_t* frames, uint32_t frameCount) {
  SDL_LockAudioDevice(device);
  source = frames;
  sourceFrames = frames != nullptr ? frameCount : 0;
  handedFrames = chunkStart = chunkEnd = 0;
  chunkTicks = SDL_GetPerformanceCounter();
  SDL_UnlockAudioDevice(device);
  reported = 0;
}

void play(const int16_t* frames, uint32_t frameCount) {
  SDL_PauseAudioDevice(device, 1);
  setSource(frames, frameCount);
  paused = false;
  SDL_PauseAudioDevice(device, 0);
}

// The next callback reads from the new position; what the device still holds of the old
// one plays out first, and the count stays at 0 until the new frames are heard.
void seek(const int16_t* frames, uint32_t frameCount) { setSource(frames, frameCount); }

uint32_t estimate() {
  if (serverReportsLatency && secondsSince(lastLatencyRequest) >= kLatencyRequestInterval) {
    lastLatencyRequest = SDL_GetPerformanceCounter();
    requestPulseLatency(onServerLatency);
  }
  SDL_LockAudioDevice(device);
  const double heard = static_cast<double>(chunkStart) + movedFrames() - heldFrames;
  SDL_UnlockAudioDevice(device);
  const uint32_t count = heard > 0.0 ? static_cast<uint32_t>(heard) : 0u;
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
  // The frames after the handed ones are heard a delay after the next callback, which
  // continues the count from where it stood.
  SDL_LockAudioDevice(device);
  chunkStart = chunkEnd = handedFrames;
  chunkTicks = SDL_GetPerformanceCounter();
  SDL_UnlockAudioDevice(device);
  paused = false;
  SDL_PauseAudioDevice(device, 0);
}

uint32_t framesPlayed() { return paused ? reported : estimate(); }

const AudioDevice kSdlAudioDevice = {openDevice, play, seek, pause, resume, framesPlayed};

}  // namespace

const AudioDevice& sdlAudioDevice() { return kSdlAudioDevice; }
