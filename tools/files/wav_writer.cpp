/*
 * Lays out a 44-byte WAVE header and sends it, followed by the samples, through an AtomicFile.
 * writeWav runs the whole sequence, while wavFileHeader, wavFileSize and writeWavSamples let a
 * caller do the steps on its own file. Bytes are split by shifting, so the host's byte order has
 * no effect.
 */
#include "tools/files/wav_writer.h"

#include "tools/files/atomic_file.h"

namespace {

// Pushes the lowest byte first: 44100 in 4 bytes becomes 44 AC 00 00.
void putLe(std::vector<uint8_t>& bytes, uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// `tag` must have at least four characters; the terminating zero is not copied.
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
  // The RIFF size leaves out its own tag and size field, 8 bytes, so 36 of the 44 header bytes
  // count.
  putLe(header, 36 + dataBytes, 4);
  putTag(header, "WAVE");
  putTag(header, "fmt ");
  putLe(header, 16, 4);                                          // format chunk size
  putLe(header, 1, 2);                                           // PCM
  putLe(header, static_cast<uint32_t>(channels), 2);
  putLe(header, static_cast<uint32_t>(sampleRate), 4);
  // For 44100 Hz stereo, blockAlign is 4 and this is 176400.
  putLe(header, static_cast<uint32_t>(sampleRate) * blockAlign, 4);  // bytes per second
  putLe(header, blockAlign, 2);
  putLe(header, 16, 2);                                          // bits per sample
  putTag(header, "data");
  putLe(header, dataBytes, 4);
  return header;
}

size_t wavFileSize(size_t frameCount, int channels) {
  // The 44 must stay equal to the length of wavFileHeader's result, since writeWav reserves this
  // many bytes.
  return 44 + frameCount * static_cast<size_t>(channels) * 2;
}

bool writeWavSamples(AtomicFile& file, const int16_t* samples, size_t sampleCount, std::string* error) {
  std::vector<uint8_t> chunk;
  // Converting piecewise keeps the extra memory at 128 KiB however long the sound is: 100000
  // samples go out as 65536 and then 34464.
  constexpr size_t kChunkSamples = 65536;
  for (size_t first = 0; first < sampleCount; first += kChunkSamples) {
    const size_t count = sampleCount - first < kChunkSamples ? sampleCount - first : kChunkSamples;
    chunk.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
      const uint16_t word = static_cast<uint16_t>(samples[first + i]);
      chunk[2 * i] = static_cast<uint8_t>(word & 0xFF);
      chunk[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    if (!file.write(chunk.data(), chunk.size(), error)) return false;
  }
  return true;
}

bool writeWav(const std::string& path, const int16_t* samples, size_t frameCount, int sampleRate,
              int channels, std::string* error) {
  AtomicFile file;
  const std::vector<uint8_t> header = wavFileHeader(frameCount, sampleRate, channels);
  // The chain stops at the first step that fails, with that step's reason in *error. The target
  // name is only taken by commit, so it has to come last, after every byte is written.
  return file.open(path, error) && file.reserve(wavFileSize(frameCount, channels), error) &&
         file.write(header.data(), header.size(), error) &&
         writeWavSamples(file, samples, frameCount * static_cast<size_t>(channels), error) &&
         file.commit(error);
}
