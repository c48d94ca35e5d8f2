// What every end-to-end check shares: its options, the files it reads and writes and how it
// fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_format.h"

inline constexpr int kRate = kSoundSampleRate;

using Options = std::map<std::string, std::string>;

// Writes "e2e_check: MESSAGE" to standard error; returns 2, the usage or set-up error code.
int fail(const std::string& message);

// The "--name value" pairs after the command.
Options parseOptions(int argc, char** argv);

// The option's value; nothing when it is absent.
std::optional<std::string> option(const Options& options, const std::string& name);

// The option as a number; `fallback` when it is absent, nothing when it is not a number.
std::optional<double> numberOption(const Options& options, const std::string& name,
                                   std::optional<double> fallback = std::nullopt);

// The whole file; empty when it cannot be read.
std::vector<uint8_t> readBytes(const std::string& path);

// Interleaved samples, left and right, of a raw signed 16-bit little-endian file.
std::vector<int16_t> readSamples(const std::string& path);

// Writes `count` samples as a raw signed 16-bit little-endian file; false when it fails.
bool writeSamples(const std::string& path, const int16_t* samples, size_t count);

// Stereo frames as (left + right) / 2, one value per frame.
std::vector<float> toMono(const std::vector<int16_t>& samples);

// Normalized correlation of a[ai .. ai + n) with b[bi .. bi + n); -2 when either stretch
// leaves its signal or is all zero.
double correlation(const std::vector<float>& a, long ai, const std::vector<float>& b, long bi, long n);
