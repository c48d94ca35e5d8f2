// The wave-out device: one open stream on WAVE_MAPPER without a callback, one header that
// hands the rest of the sample buffer to the device in one piece, and the play position
// read in samples. The device plays the buffer by itself; nothing here runs on its behalf.
#include "audio/win32/audio_device_waveout.h"

#include "audio/sound_format.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

// Kept for the whole run: the device is never closed and the header never released while
// it plays.
HWAVEOUT device = nullptr;
WAVEHDR header = {};
MMTIME position = {};
bool paused = false;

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
  if (result != MMSYSERR_NOERROR) device = nullptr;
  position.wType = TIME_SAMPLES;
  return device != nullptr;
}

// Reset stops the device, hands the header back and sets the position to 0; the header
// then covers the new frames. A paused device takes the write without starting, so a seek
// while paused stays paused at its first frame.
void writeFrames(const int16_t* frames, uint32_t frameCount, bool holdPaused) {
  waveOutReset(device);
  if ((header.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
  header = {};
  header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(frames));
  header.dwBufferLength = frameCount * 4;
  waveOutPrepareHeader(device, &header, sizeof(WAVEHDR));
  if (holdPaused) waveOutPause(device);
  waveOutWrite(device, &header, sizeof(WAVEHDR));
  // Some implementations (Wine's) start a paused device on a write: hold it again.
  if (holdPaused) waveOutPause(device);
}

void playFrames(const int16_t* frames, uint32_t frameCount) {
  paused = false;
  writeFrames(frames, frameCount, false);
}

void seekFrames(const int16_t* frames, uint32_t frameCount) { writeFrames(frames, frameCount, paused); }

void pauseDevice() {
  paused = true;
  waveOutPause(device);
}

void resumeDevice() {
  paused = false;
  waveOutRestart(device);
}

uint32_t framesPlayed() {
  // A device that cannot count samples answers in another unit; bytes convert exactly.
  position.wType = TIME_SAMPLES;
  waveOutGetPosition(device, &position, sizeof(MMTIME));
  if (position.wType == TIME_BYTES) return position.u.cb / 4;
  return position.u.sample;
}

const AudioDevice kWaveOutDevice = {openDevice, playFrames, seekFrames, pauseDevice, resumeDevice, framesPlayed};

}  // namespace

const AudioDevice* waveOutAudioDevice() { return &kWaveOutDevice; }
