// Writes interleaved 16-bit PCM as a RIFF/WAVE file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AtomicFile;

// The bytes of a WAVE file holding `frameCount` frames of `channels` interleaved signed
// 16-bit samples at `sampleRate` frames per second: the 44-byte header, then the samples
// little-endian.
std::vector<uint8_t> wavFileHeader(size_t frameCount, int sampleRate, int channels);

// The size of that file in bytes.
size_t wavFileSize(size_t frameCount, int channels);

// Appends `sampleCount` samples to `file`, little-endian whatever the host's byte order.
bool writeWavSamples(AtomicFile& file, const int16_t* samples, size_t sampleCount, std::string* error);

// Writes the header and the samples to `path` through a temporary file renamed into place
// when complete. On failure returns false, says why in *error and leaves no file.
bool writeWav(const std::string& path, const int16_t* samples, size_t frameCount, int sampleRate,
              int channels, std::string* error);
