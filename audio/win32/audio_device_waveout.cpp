// The wave-out device: one open stream on WAVE_MAPPER without a callback, one header that
// hands the rest of the sample buffer to the device in one piece, and the play position
// read in samples. The device plays the buffer by itself; nothing here runs on its behalf.
#include "audio/win32/audio_device_waveout.h"

#include "audio/sound_format.h"
#include "base/debug_log.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

namespace {

// Kept for the whole run: the device is never closed and the header never released while
// it plays.
HWAVEOUT device = nullptr;
WAVEHDR header = {};
MMTIME position = {};
bool paused = false;

// A seek while paused is held back until the resume: some implementations (Wine's) start
// a paused device on a write and play a moment of the new frames before a pause after the
// write takes hold, so the picture of a paused run would move on. Until then the device
// stands at the new position's first frame.
const int16_t* heldFrames = nullptr;
uint32_t heldFrameCount = 0;
bool seekHeld = false;

bool openDevice() {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kSoundChannelCount;
  format.nSamplesPerSec = kSoundSampleRate;
  format.nAvgBytesPerSec = kSoundSampleRate * kSoundChannelCount * 2;
  format.nBlockAlign = kSoundChannelCount * 2;
  format.wBitsPerSample = 16;
  format.cbSize = 0;
  device = nullptr;
  const MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
  if (result != MMSYSERR_NOERROR) {
    device = nullptr;
    char text[96];
    std::snprintf(text, sizeof text, "No audio device (waveOutOpen error %u): the production plays silently.\n",
                  static_cast<unsigned>(result));
    writeDebugLog(text);
  }
  position.wType = TIME_SAMPLES;
  return device != nullptr;
}

// Reset stops the device, hands the header back and sets the position to 0; the header
// then covers the new frames, which play at once.
void writeFrames(const int16_t* frames, uint32_t frameCount) {
  waveOutReset(device);
  if ((header.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
  header = {};
  header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(frames));
  header.dwBufferLength = frameCount * 4;
  waveOutPrepareHeader(device, &header, sizeof(WAVEHDR));
  waveOutWrite(device, &header, sizeof(WAVEHDR));
}

void playFrames(const int16_t* frames, uint32_t frameCount) {
  paused = false;
  seekHeld = false;
  writeFrames(frames, frameCount);
}

void seekFrames(const int16_t* frames, uint32_t frameCount) {
  if (!paused) {
    writeFrames(frames, frameCount);
    return;
  }
  waveOutReset(device);  // the old frames are handed back; nothing plays until the resume
  heldFrames = frames;
  heldFrameCount = frameCount;
  seekHeld = true;
}

void pauseDevice() {
  paused = true;
  waveOutPause(device);
}

void resumeDevice() {
  paused = false;
  if (seekHeld) {
    seekHeld = false;
    writeFrames(heldFrames, heldFrameCount);
  }
  waveOutRestart(device);  // no effect on a device that is not paused
}

uint32_t framesPlayed() {
  if (seekHeld) return 0;  // paused at the new position's first frame
  // A device that cannot count samples answers in another unit; bytes convert exactly.
  position.wType = TIME_SAMPLES;
  waveOutGetPosition(device, &position, sizeof(MMTIME));
  if (position.wType == TIME_BYTES) return position.u.cb / 4;
  return position.u.sample;
}

const AudioDevice kWaveOutDevice = {openDevice, playFrames, seekFrames, pauseDevice, resumeDevice, framesPlayed};

}  // namespace

const AudioDevice* waveOutAudioDevice() { return &kWaveOutDevice; }
