/*
 * Feeds 16-bit words to nettle's SHA-256 as pairs of bytes, in chunks, and spells the digest as 64
 * hex digits.
 */
#include "tools/files/pcm_digest.h"

#include <nettle/sha2.h>

#include <cstdio>
#include <vector>

std::string pcmSha256Hex(const int16_t* words, size_t wordCount) {
  sha256_ctx context;
  sha256_init(&context);
  // Bytes in chunks, low byte first.
  std::vector<uint8_t> chunk;
  chunk.reserve(8192);
  for (size_t i = 0; i < wordCount; ++i) {
    // Unsigned, so that the shift below brings in no sign bits: -2 becomes 0xFFFE and is hashed as
    // FE, FF.
    const auto w = static_cast<uint16_t>(words[i]);
    chunk.push_back(static_cast<uint8_t>(w & 0xFFu));
    chunk.push_back(static_cast<uint8_t>(w >> 8));
    // Two bytes go in per word, so the size meets 8192 exactly; the second test sends the shorter
    // last chunk. With no words nothing is sent, and the result is the hash of empty input.
    if (chunk.size() == 8192 || i + 1 == wordCount) {
      sha256_update(&context, chunk.size(), chunk.data());
      chunk.clear();
    }
  }
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  std::string hex;
  char byte[3];
  for (uint8_t d : digest) {
    std::snprintf(byte, sizeof byte, "%02x", d);
    hex += byte;
  }
  return hex;
}
