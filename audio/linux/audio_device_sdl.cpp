// The audio output on Linux: an SDL2 audio device at 44100 Hz, signed 16-bit, stereo, fed
// from the sample buffer by SDL's audio callback through a fading feed, so that a start, a
// pause, a resume, a seek and the end of the run ramp over a few milliseconds instead of
// cutting the waveform. The device runs from its open to the end of the process; a pause
// is the feed's fade-out and then silence.
//
// The played count is the count of frames heard: the frames the callback has handed over,
// moved on in real time between two callbacks, less what SDL and the sound server still
// hold before the frames are heard. With PulseAudio the server says how much that is;
// otherwise it is taken as one device buffer.
//
// When the output goes away (the sound server ended or was restarted) the device is opened
// again every second; playback then seeks it to the picture's time, and says when the sound
// is lost and when it is back.
#include "audio/linux/audio_device_sdl.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/fading_feed.h"
#include "audio/linux/pulse_latency.h"
#include "audio/sound_format.h"
#include "base/process_exit.h"

namespace {

constexpr int kRate = kSoundSampleRate;
constexpr int kChannels = kSoundChannelCount;

// The device buffer: 4096 frames, 93 ms. The callback thread may be kept from running for
// most of that on a machine whose cores are all busy drawing, and the sound still has no
// gap; the clock subtracts what is held, so the picture stays in step with the sound.
constexpr Uint16 kBufferFrames = 4096;

constexpr double kLatencyRequestInterval = 0.25;  // seconds between two questions to the server
constexpr double kReopenInterval = 1.0;           // seconds between two tries to get the output back
// The callback runs once a buffer even while paused (it gives silence then); none for this
// long means the output is gone, whether or not SDL has said so.
constexpr double kSilentCallbackSeconds = 2.0;
// The end of the run waits at most this long for its fade-out to be heard: the device's
// buffer and the sound server's latency, which on a busy machine (two cores drawing and
// recording) came to more than half a second, so that the run ended before its fade did.
constexpr double kEndFadeWaitSeconds = 1.5;
// What the server holds is a median of its latest answers; on a busy machine it can hold
// more by the time the fade leaves the callback. The wait goes on this much longer.
constexpr double kEndFadeMarginSeconds = 0.2;

// The latest measurements of what the server holds; their median is used, so that one late
// answer does not move the clock.
constexpr int kHeldSamples = 9;

struct SdlAudioState {
  SDL_AudioDeviceID device = 0;

  // Shared with the callback thread and the server connection's thread; guarded by
  // SDL_LockAudioDevice.
  struct Shared {
    FadingFeed feed;
    uint32_t chunkStart = 0;  // feed position before the latest callback (or the resume point)
    uint32_t chunkEnd = 0;    // feed position after it
    Uint64 chunkTicks = 0;    // performance counter at that callback (or at the resume)
    Uint64 silencedTicks = 0;  // at the callback in which the feed fell silent
    double heldFrames = 0.0;  // frames handed over but not heard yet, at a callback
    double heldSamples[kHeldSamples] = {};
    int heldSampleCount = 0;
    int heldSampleNext = 0;
  } shared;

  // Main thread only.
  bool paused = false;
  bool serverReportsLatency = false;
  Uint64 lastLatencyRequest = 0;
  uint32_t reported = 0;  // last count returned; the count never goes back
  bool lost = false;      // the output went away; reopened every kReopenInterval
  bool back = false;      // reopened since playback last asked
  Uint64 lastReopenTry = 0;
};

SdlAudioState state;

void SDLCALL fillAudio(void*, Uint8* stream, int length) {
  const uint32_t wanted = static_cast<uint32_t>(length) / (kChannels * sizeof(int16_t));
  SdlAudioState::Shared& shared = state.shared;
  const bool wasSilent = shared.feed.silent();
  shared.chunkStart = shared.feed.position();
  shared.feed.fill(reinterpret_cast<int16_t*>(stream), wanted);
  shared.chunkEnd = shared.feed.position();
  shared.chunkTicks = SDL_GetPerformanceCounter();
  if (!wasSilent && shared.feed.silent()) shared.silencedTicks = shared.chunkTicks;
}

double secondsSince(Uint64 ticks) {
  return static_cast<double>(SDL_GetPerformanceCounter() - ticks) / SDL_GetPerformanceFrequency();
}

// Frames of the latest chunk that have left SDL's hands since its callback (at most all).
double movedFrames() {
  const SdlAudioState::Shared& shared = state.shared;
  return std::min(secondsSince(shared.chunkTicks) * kRate,
                  static_cast<double>(shared.chunkEnd - shared.chunkStart));
}

// The server's answer: it still holds `seconds` of this process's sound. What it holds
// beyond the part of the latest chunk that has not yet moved on is the delay from a
// callback to the hearing of its first frame.
void onServerLatency(double seconds) {
  SDL_LockAudioDevice(state.device);
  SdlAudioState::Shared& shared = state.shared;
  const double unmoved = static_cast<double>(shared.chunkEnd - shared.chunkStart) - movedFrames();
  shared.heldSamples[shared.heldSampleNext] = std::max(0.0, seconds * kRate - unmoved);
  shared.heldSampleNext = (shared.heldSampleNext + 1) % kHeldSamples;
  shared.heldSampleCount = std::min(shared.heldSampleCount + 1, kHeldSamples);
  double sorted[kHeldSamples];
  std::copy(shared.heldSamples, shared.heldSamples + shared.heldSampleCount, sorted);
  std::nth_element(sorted, sorted + shared.heldSampleCount / 2, sorted + shared.heldSampleCount);
  shared.heldFrames = sorted[shared.heldSampleCount / 2];
  SDL_UnlockAudioDevice(state.device);
}

// ALSA's own reports of a missing card or an unknown device: the one line below says what
// the viewer needs to know.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Opens SDL's audio and the device, running from now on (silent until a play); on failure
// returns SDL's reason. The feed is left as it is.
bool openOutput(std::string* reason) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *reason = std::string("No audio output (") + SDL_GetError() + ")";
    return false;
  }
  SDL_AudioSpec wanted = {};
  wanted.freq = kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = fillAudio;
  SDL_AudioSpec obtained = {};
  // No changes allowed: SDL converts to whatever the hardware takes.
  state.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (state.device == 0) {
    *reason = std::string("No audio device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Until the server answers (or without a server that does): one device buffer.
  state.shared.heldFrames = obtained.samples;
  state.shared.heldSampleCount = 0;
  state.shared.heldSampleNext = 0;
  state.shared.chunkTicks = SDL_GetPerformanceCounter();
  const char* driver = SDL_GetCurrentAudioDriver();
  state.serverReportsLatency =
      driver != nullptr && std::string(driver) == "pulseaudio" && startPulseLatencyWatch();
  SDL_PauseAudioDevice(state.device, 0);  // SDL opens devices paused
  return true;
}

void closeOutput() {
  if (state.serverReportsLatency) stopPulseLatencyWatch();
  state.serverReportsLatency = false;
  SDL_CloseAudioDevice(state.device);
  state.device = 0;
  // A fresh start of SDL's audio makes a fresh connection to a new sound server.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The end of the run: the sound fades out, and the process waits (a moment at most) until
// the fade has been heard, since the server drops what a process leaves unplayed.
void fadeOutBeforeEnd() {
  if (state.device == 0 || state.lost) return;
  const Uint64 start = SDL_GetPerformanceCounter();
  SDL_LockAudioDevice(state.device);
  const bool wasSilent = state.shared.feed.silent();
  state.shared.feed.stop();
  SDL_UnlockAudioDevice(state.device);
  if (wasSilent) return;  // paused: nothing sounds
  while (secondsSince(start) < kEndFadeWaitSeconds) {
    SDL_LockAudioDevice(state.device);
    const SdlAudioState::Shared& shared = state.shared;
    const double heardAfter = shared.heldFrames + kFadeFrames + kEndFadeMarginSeconds * kRate;
    const bool heard = shared.feed.silent() && shared.silencedTicks > start &&
                       secondsSince(shared.silencedTicks) * kRate >= heardAfter;
    SDL_UnlockAudioDevice(state.device);
    if (heard) return;
    SDL_Delay(5);
  }
}

bool openDevice() {
  // SDL loads the same ALSA library, so the handler holds for its tries too.
  snd_lib_error_set_handler(ignoreAlsaMessage);
  std::string reason;
  if (!openOutput(&reason)) {
    std::fprintf(stderr, "%s: the production plays silently.\n", reason.c_str());
    return false;
  }
  setBeforeProcessEnd(fadeOutBeforeEnd);
  return true;
}

// Starts the feed on `frames` from their first one (playing, or taken up while paused);
// the count starts again from 0.
void setSource(const int16_t* frames, uint32_t frameCount, bool play) {
  SDL_LockAudioDevice(state.device);
  SdlAudioState::Shared& shared = state.shared;
  if (play) {
    shared.feed.play(frames, frameCount);
  } else {
    shared.feed.seek(frames, frameCount);
  }
  shared.chunkStart = shared.chunkEnd = 0;
  shared.chunkTicks = SDL_GetPerformanceCounter();
  SDL_UnlockAudioDevice(state.device);
  state.reported = 0;
}

void play(const int16_t* frames, uint32_t frameCount) {
  state.paused = false;
  setSource(frames, frameCount, true);
}

// The next callback crossfades into the new position; what the device still holds of the
// old one plays out first, and the count stays at 0 until the new frames are heard.
void seek(const int16_t* frames, uint32_t frameCount) { setSource(frames, frameCount, false); }

uint32_t estimate() {
  if (state.serverReportsLatency && secondsSince(state.lastLatencyRequest) >= kLatencyRequestInterval) {
    state.lastLatencyRequest = SDL_GetPerformanceCounter();
    requestPulseLatency(onServerLatency);
  }
  SDL_LockAudioDevice(state.device);
  const double heard = static_cast<double>(state.shared.chunkStart) + movedFrames() - state.shared.heldFrames;
  SDL_UnlockAudioDevice(state.device);
  const uint32_t count = heard > 0.0 ? static_cast<uint32_t>(heard) : 0u;
  state.reported = std::max(state.reported, count);
  return state.reported;
}

void pause() {
  if (state.paused) return;
  if (!state.lost) estimate();  // the count stands at this value while paused
  state.paused = true;
  SDL_LockAudioDevice(state.device);
  state.shared.feed.pause();
  SDL_UnlockAudioDevice(state.device);
}

// The sound goes on from where the pause's fade-out began, after the frames already handed
// over; the count continues from where it stood once the frames after those are heard, a
// delay after the next callback.
void resume() {
  if (!state.paused) return;
  SDL_LockAudioDevice(state.device);
  SdlAudioState::Shared& shared = state.shared;
  shared.feed.resume();
  shared.chunkStart = shared.chunkEnd = shared.feed.position();
  shared.chunkTicks = SDL_GetPerformanceCounter();
  SDL_UnlockAudioDevice(state.device);
  state.paused = false;
}

// Notices a device that went away, and tries to get it back once a kReopenInterval.
void watchOutput() {
  if (!state.lost) {
    SDL_LockAudioDevice(state.device);
    const bool silentCallback = secondsSince(state.shared.chunkTicks) > kSilentCallbackSeconds;
    SDL_UnlockAudioDevice(state.device);
    if (SDL_GetAudioDeviceStatus(state.device) != SDL_AUDIO_STOPPED && !silentCallback) return;
    state.lost = true;
    state.back = false;
    state.lastReopenTry = SDL_GetPerformanceCounter();
    closeOutput();  // playback says so
    return;
  }
  if (secondsSince(state.lastReopenTry) < kReopenInterval) return;
  state.lastReopenTry = SDL_GetPerformanceCounter();
  std::string reason;
  if (!openOutput(&reason)) return;
  // The new output starts from silence: nothing of the old sound is left to fade.
  SDL_LockAudioDevice(state.device);
  state.shared.feed.cut();
  SDL_UnlockAudioDevice(state.device);
  state.lost = false;
  state.back = true;
}

uint32_t framesPlayed() {
  watchOutput();
  if (state.lost) return state.reported;
  return state.paused ? state.reported : estimate();
}

AudioOutputState outputState() {
  if (state.lost) return AudioOutputState::kLost;
  if (state.back) {
    state.back = false;
    return AudioOutputState::kBack;
  }
  return AudioOutputState::kPlaying;
}

const AudioDevice kSdlAudioDevice = {openDevice, play, seek, pause, resume, framesPlayed, outputState};

}  // namespace

const AudioDevice& sdlAudioDevice() { return kSdlAudioDevice; }
