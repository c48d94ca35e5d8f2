// Writes interleaved 16-bit PCM as a RIFF/WAVE file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a WAVE file holding `frameCount` frames of `channels` interleaved signed
// 16-bit samples at `sampleRate` frames per second: the 44-byte header, then the samples
// little-endian.
std::vector<uint8_t> wavFileHeader(size_t frameCount, int sampleRate, int channels);

// Writes the header and the samples to `path`. On failure returns false and says why in
// *error.
bool writeWav(const std::string& path, const int16_t* samples, size_t frameCount, int sampleRate,
              int channels, std::string* error);
