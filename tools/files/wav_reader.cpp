/*
 * Walks the chunks of a WAVE file in order, takes the channel count and rate from the format chunk
 * and the samples from the data chunk, and skips the others. The format has to come before the
 * data. The reader stops after the first data chunk, so whatever follows it is ignored.
 */
#include "tools/files/wav_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Builds the value from the last byte down, whatever the host's byte order: 44 AC 00 00 gives
// 0xAC44, or 44100. A count above 4 would push bytes out of the result.
uint32_t le(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Lets the unique_ptr close the file on each early return.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool readWav(const std::string& path, WavSamples* wav, std::string* error) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t riff[12];
  // The RIFF size in bytes 4 to 7 is not checked; the chunk sizes alone guide the reading.
  if (std::fread(riff, 1, sizeof riff, file.get()) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    *error = path + " is not a WAVE file";
    return false;
  }
  bool haveFormat = false;
  for (;;) {
    uint8_t chunk[8];
    // Running out of chunks ends the loop; haveFormat tells which one was still awaited.
    if (std::fread(chunk, 1, sizeof chunk, file.get()) != sizeof chunk) {
      *error = path + " has no " + (haveFormat ? "data" : "format") + " chunk";
      return false;
    }
    const uint32_t size = le(chunk + 4, 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (size < sizeof format || std::fread(format, 1, sizeof format, file.get()) != sizeof format) {
        *error = path + " has a short format chunk";
        return false;
      }
      // Offset 0 holds the format tag (1 is PCM), 2 the channel count and 14 the bits per sample.
      if (le(format, 2) != 1 || le(format + 14, 2) != 16 || le(format + 2, 2) == 0) {
        *error = path + " is not 16-bit PCM";
        return false;
      }
      // Stored at once, so a failure further on leaves these two fields of *wav changed.
      wav->channels = static_cast<int>(le(format + 2, 2));
      wav->sampleRate = static_cast<int>(le(format + 4, 4));
      haveFormat = true;
      // The rest of the chunk, padded to an even size.
      if (std::fseek(file.get(), static_cast<long>(size - sizeof format + (size & 1)), SEEK_CUR) != 0) {
        *error = path + " ends inside its format chunk";
        return false;
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        *error = path + " has its data before its format";
        return false;
      }
      std::vector<uint8_t> bytes(size);
      if (std::fread(bytes.data(), 1, size, file.get()) != size) {
        *error = path + " is shorter than its data chunk says";
        return false;
      }
      // An odd size loses its last byte: 5 bytes give 2 samples.
      wav->samples.resize(size / 2);
      for (size_t i = 0; i < wav->samples.size(); ++i) {
        wav->samples[i] = static_cast<int16_t>(static_cast<uint16_t>(le(&bytes[2 * i], 2)));
      }
      return true;
    } else if (std::fseek(file.get(), static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
      *error = path + " ends inside a chunk";
      return false;
    }
  }
}
