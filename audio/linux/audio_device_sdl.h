// The audio output on Linux: an SDL2 audio device.
#pragma once

#include "audio/audio_device.h"

// The SDL2 device table for setAudioDevice.
const AudioDevice& sdlAudioDevice();
