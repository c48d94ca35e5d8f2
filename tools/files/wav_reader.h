// Reads a RIFF/WAVE file of 16-bit PCM, as the soundtrack command writes it, so that a
// render can be compared with a reference recording.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavSamples {
  int channels = 0;
  int sampleRate = 0;
  std::vector<int16_t> samples;  // interleaved, frames times channels
};

// Reads `path`. On failure returns false and says why in *error (a file that is missing,
// not a WAVE file, not 16-bit PCM, or shorter than its data chunk says).
bool readWav(const std::string& path, WavSamples* wav, std::string* error);
