/*
 * Builds a 44-byte PCM header in memory, then streams it and the samples to disk through stdio.
 * The frame count and channel count fix the data size before any sample is written, so nothing is
 * patched in afterwards. One success flag runs through the header write, the sample loop and the
 * close, and the error text is set only on failure.
 */
#include "tools/wav_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Emits the lowest byteCount bytes, least significant first: 44100 (0xAC44) over 4 bytes becomes
// 44 AC 00 00.
void putLe(std::vector<uint8_t>& bytes, uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies exactly four characters without the terminator, so "fmt " needs its trailing space.
void putTag(std::vector<uint8_t>& bytes, const char* tag) {
  bytes.insert(bytes.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> wavFileHeader(size_t frameCount, int sampleRate, int channels) {
  const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
  const uint32_t dataBytes = static_cast<uint32_t>(frameCount * blockAlign);
  std::vector<uint8_t> header;
  header.reserve(44);
  putTag(header, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the
  // samples.
  putLe(header, 36 + dataBytes, 4);
  putTag(header, "WAVE");
  putTag(header, "fmt ");
  putLe(header, 16, 4);                                          // format chunk size
  putLe(header, 1, 2);                                           // PCM
  putLe(header, static_cast<uint32_t>(channels), 2);
  putLe(header, static_cast<uint32_t>(sampleRate), 4);
  putLe(header, static_cast<uint32_t>(sampleRate) * blockAlign, 4);  // bytes per second
  putLe(header, blockAlign, 2);
  putLe(header, 16, 2);                                          // bits per sample
  putTag(header, "data");
  putLe(header, dataBytes, 4);
  return header;
}

bool writeWav(const std::string& path, const int16_t* samples, size_t frameCount, int sampleRate,
              int channels, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<uint8_t> header = wavFileHeader(frameCount, sampleRate, channels);
  bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();

  // Samples little-endian whatever the host's byte order, a chunk at a time.
  const size_t sampleCount = frameCount * static_cast<size_t>(channels);
  std::vector<uint8_t> chunk;
  constexpr size_t kChunkSamples = 65536;
  for (size_t first = 0; ok && first < sampleCount; first += kChunkSamples) {
    // The last chunk may be shorter: 70000 samples go out as 65536, then 4464.
    const size_t count = sampleCount - first < kChunkSamples ? sampleCount - first : kChunkSamples;
    chunk.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
      // Going unsigned keeps the two's complement bits and makes the shift well defined: -2
      // becomes 0xFFFE, stored as FE FF.
      const uint16_t word = static_cast<uint16_t>(samples[first + i]);
      chunk[2 * i] = static_cast<uint8_t>(word & 0xFF);
      chunk[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  }
  // Closing flushes stdio's buffer, so a full disk may show up only here; it also runs after a
  // failed write, to release the handle.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) *error = "writing " + path + " failed";
  return ok;
}
