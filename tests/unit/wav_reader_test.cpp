// The WAVE reader: what the writer writes comes back word for word, chunks it does not know
// are skipped, and files that are not 16-bit PCM WAVE, or shorter than they say, are refused
// with a reason.
#include "tools/files/wav_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/files/wav_writer.h"

namespace {

// The process id keeps test processes that run at the same time from writing over each other's
// files. The tests remove what they create at their end, so a failed ASSERT leaves its file
// behind.
std::string scratchPath(const char* name) {
  return testing::TempDir() + "wav_reader_" + std::to_string(getpid()) + "_" + name;
}

// ASSERT_NE needs a function returning void and returns from this helper only: the calling test
// goes on after a failed open, with the failure recorded.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);  // an empty vector's data() may be null
  std::fclose(f);
}

// Gives an empty vector when the file cannot be opened, so callers see a failure only through the
// size or content they check.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

}  // namespace

TEST(WavReader, ReadsWhatTheWriterWrote) {
  const std::string path = scratchPath("round.wav");
  // Holds both ends of the 16-bit range and both signs, so that a lost sign or swapped bytes would
  // show. The eight values are 4 stereo frames, the count writeWav takes.
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321, 7};
  std::string error;
  ASSERT_TRUE(writeWav(path, samples.data(), 4, 44100, 2, &error)) << error;
  WavSamples wav;
  ASSERT_TRUE(readWav(path, &wav, &error)) << error;
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.sampleRate, 44100);
  EXPECT_EQ(wav.samples, samples);
  std::remove(path.c_str());
}

TEST(WavReader, SkipsChunksItDoesNotKnow) {
  const std::string path = scratchPath("list.wav");
  const std::vector<int16_t> samples = {5, -6};
  std::string error;
  ASSERT_TRUE(writeWav(path, samples.data(), 1, 22050, 2, &error)) << error;
  std::vector<uint8_t> bytes = readBytes(path);
  // A LIST chunk of odd size (padded to even) between the format and the data.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 36 is where the data chunk starts: 12 bytes of RIFF header, then 8 + 16 of format
  // chunk. The chunk says 3 bytes but takes 4, so a reader that steps by the bare size lands one
  // byte early and misses the data chunk.
  bytes.insert(bytes.begin() + 36, list.begin(), list.end());
  writeBytes(path, bytes);
  WavSamples wav;
  ASSERT_TRUE(readWav(path, &wav, &error)) << error;
  EXPECT_EQ(wav.sampleRate, 22050);
  EXPECT_EQ(wav.samples, samples);
  std::remove(path.c_str());
}

TEST(WavReader, RefusesWhatIsNotSixteenBitPcmWave) {
  const std::vector<int16_t> samples = {1, 2, 3, 4};
  const std::string good = scratchPath("good.wav");
  std::string error;
  ASSERT_TRUE(writeWav(good, samples.data(), 2, 44100, 2, &error)) << error;
  const std::vector<uint8_t> bytes = readBytes(good);
  // 44 bytes of headers and 2 frames x 2 channels x 2 bytes of samples. The offsets patched below
  // hold only for this layout, so the test stops here if it differs.
  ASSERT_EQ(bytes.size(), 52u);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> notRiff = bytes;
  notRiff[0] = 'X';
  // The bits per sample stay 16 here, and the format tag stays PCM in the 8-bit case, so each file
  // is refused for one field alone.
  std::vector<uint8_t> floatFormat = bytes;
  floatFormat[20] = 3;  // IEEE float
  std::vector<uint8_t> eightBit = bytes;
  eightBit[34] = 8;
  // The cut file has 6 of the 8 bytes its data chunk announces; the header-only file ends just
  // before the data chunk's own header.
  const Case cases[] = {
      {"not RIFF", notRiff, "is not a WAVE file"},
      {"float samples", floatFormat, "is not 16-bit PCM"},
      {"8-bit samples", eightBit, "is not 16-bit PCM"},
      {"cut in the data", std::vector<uint8_t>(bytes.begin(), bytes.end() - 2), "is shorter than its data chunk says"},
      {"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 36), "has no data chunk"},
      {"empty", {}, "is not a WAVE file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratchPath("bad.wav");
    writeBytes(path, c.bytes);
    WavSamples wav;
    // Emptied for each case, so that a reason left by the one before cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(readWav(path, &wav, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    std::remove(path.c_str());
  }
  WavSamples wav;
  EXPECT_FALSE(readWav(scratchPath("missing.wav"), &wav, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  std::remove(good.c_str());
}
