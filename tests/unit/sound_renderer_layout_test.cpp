// The sound renderer's arithmetic without GL: blocks and buffer length per block size, the
// conversion of the synthesizer's words, mute, the buffer allocation, and the WAV header of
// the soundtrack tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "base/fatal_error.h"
#include "base/run_settings.h"
#include "tools/files/wav_writer.h"

// Checks the sound code's plain functions against tables worked out by hand. A block side goes
// through soundBlockShapeFor to a frame count, a number of blocks and a drawing target, and these
// must agree with each other and with the run settings. Further tests follow the sample words from
// allocation through conversion in place to the bytes of a WAV file. The tests share no state, so
// they can run in any order.
TEST(SoundRendererLayout, BlockCountAndTotalFramesPerBlockSize) {
  struct Row {
    int side;
    int32_t blocks, totalFrames;
    double secondsHeld;
  };
  // The block count is 4410000 frames divided by the block's frames, rounded up. For side 128 that
  // is 4410000 / 16384 = 269.2, so 270 blocks; for side 1024 it is 4.2, so 5.
  const Row rows[] = {
      {128, 270, 4423680, 100.31}, {256, 68, 4456448, 101.05}, {512, 17, 4456448, 101.05}, {1024, 5, 5242880, 118.89},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    const SoundBlockShape shape = soundBlockShapeFor(row.side);
    EXPECT_EQ(shape.frames, row.side * row.side);
    EXPECT_EQ(shape.count, row.blocks);
    EXPECT_EQ(shape.totalFrames, row.totalFrames);
    // The table gives seconds to two decimals, so half a hundredth is the rounding it allows.
    EXPECT_NEAR(row.totalFrames / 44100.0, row.secondsHeld, 0.005);
    EXPECT_GT(row.totalFrames, 44100 * 100);  // always more than is played
  }
}

TEST(SoundRendererLayout, TargetHoldsTheBlockInRowOrder) {
  // Small blocks are drawn into a strip 1024 wide; from 256 up the target is the square.
  struct Row {
    int side, width, rows;
  };
  // The shape may change but the area may not: 1024 * 16 is 16384, the same as 128 * 128.
  const Row rows[] = {{128, 1024, 16}, {256, 256, 256}, {512, 512, 512}, {1024, 1024, 1024}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    const SoundBlockShape shape = soundBlockShapeFor(row.side);
    EXPECT_EQ(shape.side, row.side);
    EXPECT_EQ(shape.width, row.width);
    EXPECT_EQ(shape.rows, row.rows);
    EXPECT_EQ(shape.width * shape.rows, shape.frames);
    EXPECT_EQ(shape.firstFrameOf(3), 3 * shape.frames);
  }
  // A side of 0 gives a shape with no blocks.
  EXPECT_EQ(soundBlockShapeFor(0).count, 0);
}

TEST(SoundRendererLayout, RunSettingsGiveTheShapeOfTheirSide) {
  for (int32_t side : {128, 256, 512, 1024}) {
    RunSettings settings;
    setSoundBlockSide(settings, side);
    const SoundBlockShape shape = soundBlockShapeOf(settings);
    EXPECT_EQ(shape.side, side);
    // The settings keep their own frame count per block, which has to match the shape's: 65536 for
    // side 256.
    EXPECT_EQ(shape.frames, settings.samplesPerBlock);
  }
}

TEST(SoundRendererLayout, LargestBlockOffsetIsExactInSinglePrecision) {
  const SoundBlockShape shape = soundBlockShapeFor(128);
  const int32_t offset = shape.firstFrameOf(shape.count - 1);
  // Block 269 starts at 269 * 16384 = 4407296. A float holds whole numbers exactly up to 2^24 =
  // 16777216, so the offset survives the round trip below.
  EXPECT_EQ(offset, 4407296);
  EXPECT_EQ(static_cast<int32_t>(static_cast<float>(offset)), offset);
}

TEST(SoundRendererLayout, SynthWordsBecomeSignedPcm) {
  struct Row {
    uint16_t synth;
    int16_t pcm;
  };
  // The synthesizer's words are unsigned with silence at 0x8000, and PCM is signed with silence at
  // 0. Moving the middle flips the top bit: 0x7FFF becomes 0xFFFF, which reads as -1.
  const Row rows[] = {{0x0000, -32768}, {0x8000, 0}, {0x7FFF, -1}, {0xFFFF, 32767}, {0x0001, -32767}, {0x8001, 1}};
  std::vector<uint16_t> words;
  for (const Row& row : rows) words.push_back(row.synth);
  convertSynthWords(words.data(), words.size(), false);
  for (size_t k = 0; k < words.size(); ++k) {
    int16_t pcm;
    // The converted word still sits in unsigned storage, so its bits are copied to be read as
    // signed.
    std::memcpy(&pcm, &words[k], sizeof pcm);
    EXPECT_EQ(pcm, rows[k].pcm) << std::hex << rows[k].synth;
  }
}

TEST(SoundRendererLayout, ConversionTouchesOnlyTheGivenWords) {
  std::vector<uint16_t> words = {0x1234, 0x0000, 0xFFFF, 0x4321};
  // Starts at the second word and covers two, which leaves a neighbour on both sides to show an
  // overrun.
  convertSynthWords(words.data() + 1, 2, false);
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[1], 0x8000);
  EXPECT_EQ(words[2], 0x7FFF);
  EXPECT_EQ(words[3], 0x4321);
}

TEST(SoundRendererLayout, MuteSilencesEveryWord) {
  std::vector<uint16_t> words = {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x1234};
  convertSynthWords(words.data(), words.size(), true);
  // Mute has to write 0, the signed silence. The unsigned middle 0x8000 would play as -32768.
  for (uint16_t w : words) EXPECT_EQ(w, 0);
}

TEST(SoundRendererLayout, SampleBufferIsZeroFilled) {
  uint16_t* buffer = allocateSampleBuffer(1000);
  ASSERT_NE(buffer, nullptr);
  // The size is given in stereo frames, so 1000 frames are 2000 words.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(buffer[i], 0) << i;
  // The caller owns the buffer and releases it with free, not delete.
  std::free(buffer);
}

TEST(SoundRendererLayoutDeathTest, UnallocatableSampleBufferEndsWithAMessage) {
  // This style starts the test program afresh for the dying child instead of only forking, which
  // matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // At four bytes a frame this count needs about twice the bytes size_t can express, so the
  // request cannot be met on any machine.
  EXPECT_EXIT(allocateSampleBuffer(SIZE_MAX / 2), testing::ExitedWithCode(kFatalExitCode),
              "Not enough memory for the soundtrack");
}

TEST(WavWriter, HeaderDescribesSixteenBitStereoAt44100) {
  const std::vector<uint8_t> header = wavFileHeader(4456448, 44100, 2);
  ASSERT_EQ(header.size(), 44u);
  // Joins four bytes with the lowest first, as WAV stores them. The top byte is widened to
  // unsigned before its shift, since a value of 128 or more would run into the sign bit of an int.
  auto u32 = [&](int at) {
    return static_cast<uint32_t>(header[at]) | header[at + 1] << 8 | header[at + 2] << 16 |
           static_cast<uint32_t>(header[at + 3]) << 24;
  };
  auto u16 = [&](int at) { return static_cast<uint32_t>(header[at] | header[at + 1] << 8); };
  EXPECT_EQ(std::memcmp(header.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(header.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(std::memcmp(header.data() + 36, "data", 4), 0);
  EXPECT_EQ(u32(16), 16u);           // format chunk size
  EXPECT_EQ(u16(20), 1u);            // PCM
  EXPECT_EQ(u16(22), 2u);            // channels
  EXPECT_EQ(u32(24), 44100u);        // frames per second
  EXPECT_EQ(u32(28), 176400u);       // bytes per second
  EXPECT_EQ(u16(32), 4u);            // bytes per frame
  EXPECT_EQ(u16(34), 16u);           // bits per sample
  EXPECT_EQ(u32(40), 4456448u * 4);  // data bytes
  // The RIFF size leaves out the first 8 bytes, its own tag and size field: 44 - 8 = 36, plus the
  // data.
  EXPECT_EQ(u32(4), 36 + 4456448u * 4);
}

TEST(WavWriter, WritesSamplesLittleEndianAfterTheHeader) {
  const int16_t samples[6] = {0, -1, 32767, -32768, 0x1234, -2};
  const std::string path = testing::TempDir() + "wav_writer_test.wav";
  std::string error;
  ASSERT_TRUE(writeWav(path, samples, 3, 44100, 2, &error)) << error;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Room for more than the 56 bytes expected, so surplus bytes in the file would show in the size
  // check.
  std::vector<uint8_t> bytes(100);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  ASSERT_EQ(bytes.size(), 44u + 12u);
  // Two bytes a sample, low byte first: 0x1234 is stored as 34 12 and -32768 as 00 80.
  const uint8_t expected[12] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0xFE, 0xFF};
  EXPECT_EQ(std::memcmp(bytes.data() + 44, expected, 12), 0);
  std::remove(path.c_str());
}

TEST(WavWriter, ReportsAnUnwritablePath) {
  const int16_t samples[2] = {0, 0};
  std::string error;
  EXPECT_FALSE(writeWav("/nonexistent-folder/x.wav", samples, 1, 44100, 2, &error));
  // The message has to name the path, so the user can tell which file failed.
  EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos);
}
