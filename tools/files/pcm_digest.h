// SHA-256 of a run of PCM words as lowercase hex: the fingerprint that shows two renders of
// the soundtrack (or of one block) agree word for word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Hashes the `wordCount` 16-bit words at `words` in little-endian byte order (the order a
// WAV file holds them in), whatever the host's order.
std::string pcmSha256Hex(const int16_t* words, size_t wordCount);
