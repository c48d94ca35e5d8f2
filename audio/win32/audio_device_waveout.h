// The audio output on Windows: the wave-out device through winmm.
#pragma once

#include "audio/audio_device.h"

// The wave-out device (WAVE_MAPPER, 44100 Hz, 16-bit, stereo) for setAudioDevice.
const AudioDevice* waveOutAudioDevice();
