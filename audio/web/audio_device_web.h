// The audio device in a browser page: WebAudio playing the synthesized frames from an
// AudioBuffer, the played count read from the audio context's clock less its output latency.
#pragma once

#include "audio/audio_device.h"

const AudioDevice& webAudioDevice();
