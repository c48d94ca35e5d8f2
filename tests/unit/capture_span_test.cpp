// Which frames and which sound a capture covers, and the progress report's text.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/playback.h"
#include "audio/sound_renderer.h"
#include "tools/capture/capture_span.h"
#include "tools/command_line/progress_line.h"
#include "tools/capture/video_format.h"

namespace {

TEST(CaptureSpan, FramesAndSoundOfATable) {
  struct Case {
    double from, to;
    int fps;
    long frames;
    int64_t firstAudio, audioCount;
  };
  // The sound's length follows the whole frames, not `to`. In the last row 0.01 s at 240 fps is
  // 2.4 frames, counted as 3; they last 3/240 s, which is 551.25 sound frames, cut to 551,
  // although the song has only 441 left.
  const Case cases[] = {
      {27.7, 28.7, 30, 30, 1221570, 44100},   // one second, a whole number of frames
      {0.0, 100.0, 60, 6000, 0, 4410000},     // the whole production
      {69.9, 70.0, 30, 3, 3082590, 4410},      // (70 - 69.9) * 30 is 3.0000000000001
      {0.0, 0.05, 60, 3, 0, 2205},             // 0, 1/60, 2/60 are before 0.05
      {99.99, 100.0, 240, 3, 4409559, 551},    // a part of a frame counts as a frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " at " << c.fps);
    const CaptureSpan span = captureSpan(c.from, c.to, c.fps);
    EXPECT_EQ(span.frameCount, c.frames);
    EXPECT_EQ(span.firstAudioFrame, c.firstAudio);
    EXPECT_EQ(span.audioFrameCount, c.audioCount);
    EXPECT_EQ(audioFramesThrough(span, span.frameCount - 1), span.audioFrameCount);
  }
}

TEST(CaptureSpan, FirstSoundFrameIsTheOnePlaybackStartsAt) {
  // 0.00002 s is 0.882 frames: playback truncates to frame 0, rounding would give frame 1.
  EXPECT_EQ(captureSpan(0.00002, 1.0, 30).firstAudioFrame, 0);
  // 12.34567 * 44100 is 544444.05.
  EXPECT_EQ(captureSpan(12.34567, 13.0, 30).firstAudioFrame, 544444);
  // The times include thirds and values close to the end, where truncating and rounding part:
  // 99.9999 s is 4409995.59 sound frames, so playback starts at 4409995 and not 4409996.
  for (double from : {0.0, 0.00002, 1.0 / 3, 12.34567, 27.7, 28.2, 69.9, 70.00001133, 99.99, 99.9999}) {
    SCOPED_TRACE(from);
    EXPECT_EQ(captureSpan(from, 100.0, 60).firstAudioFrame, clampedStartFrame(from, soundBlockShapeFor(128).totalFrames));
  }
}

// A last picture that reaches past the song needs more sound than the song holds. From 99.5 at 1
// fps there is one frame of 44100 sound frames, but only 22050 remain in the song; songAudioFrames
// has to be the smaller number, while audioFrameCount keeps the full length.
TEST(CaptureSpan, SoundAtTheSongsEndStaysInsideTheSoundtrack) {
  const int64_t songEnd = 100 * 44100;
  for (int side : {128, 256, 512, 1024}) {
    const int64_t perBlock = static_cast<int64_t>(side) * side;
    const SoundBlockShape shape = soundBlockShapeFor(side);
    const int blockCount = shape.count;
    ASSERT_GE(shape.totalFrames, songEnd);
    for (int fps : {1, 2, 3, 7, 24, 25, 60}) {
      // The last two starts lie one frame and one and a half frames before the end, so the span
      // closes on a frame's edge or in the middle of one.
      for (double from : {90.0, 99.0, 99.5, 99.9, 99.99, 99.9999, 100.0 - 1.0 / fps, 100.0 - 1.5 / fps}) {
        for (double to : {100.0, 99.99999}) {
          if (from >= to) continue;
          SCOPED_TRACE(testing::Message() << "block " << side << ", " << fps << " fps, " << from << " to " << to);
          const CaptureSpan span = captureSpan(from, to, fps);
          ASSERT_GT(span.frameCount, 0);
          // The sound lasts as long as the frames do, and only what the song holds is read.
          EXPECT_EQ(audioFramesThrough(span, span.frameCount - 1), span.audioFrameCount);
          EXPECT_EQ(span.songAudioFrames, std::min(span.audioFrameCount, songEnd - span.firstAudioFrame));
          EXPECT_LE(span.firstAudioFrame + span.songAudioFrames, songEnd);
          const SoundBlockRange blocks = soundBlocksOfSpan(span, perBlock);
          // With side 128 a block holds 16384 sound frames, so a start at 90 s, sound frame
          // 3969000, falls in block 242.
          EXPECT_EQ(blocks.first, span.firstAudioFrame / perBlock);
          EXPECT_GE(blocks.last, blocks.first);
          // `last` is inclusive, so blockCount - 1 is the highest it may be, and the coverage
          // check below adds one.
          EXPECT_LT(blocks.last, blockCount);
          // The blocks cover every song frame of the span.
          EXPECT_GE(static_cast<int64_t>(blocks.last + 1) * perBlock, span.firstAudioFrame + span.songAudioFrames);
        }
      }
    }
  }
}

TEST(CaptureSpan, FrameTimesAreExactNotAccumulated) {
  const CaptureSpan span = captureSpan(0.0, 100.0, 60);
  double accumulated = 0;
  for (long n = 0; n < 6000; ++n) accumulated += 1.0 / 60;
  // Exact equality is meant: the time has to come from the frame number in one division, since a
  // sum of steps gathers rounding errors.
  EXPECT_EQ(captureFrameTime(span, 5999), 5999.0 / 60);
  // The loop added 6000 steps; taking one off gives the summed time of frame 5999.
  EXPECT_NE(accumulated - 1.0 / 60, 5999.0 / 60);  // what adding up would give instead
  EXPECT_EQ(captureFrameTime(captureSpan(27.7, 28.7, 30), 15), 27.7 + 0.5);
  // The sound of each frame follows on without gaps: 735 frames per picture at 60 fps.
  EXPECT_EQ(audioFramesThrough(span, 0), 735);
  // The count runs from the start of the span: two pictures of 44100 / 60 = 735 sound frames each.
  EXPECT_EQ(audioFramesThrough(span, 1), 1470);
}

TEST(ProgressLine, ReportsBarCountsRateAndTimeLeft) {
  // 300 frames in 24 s make 12.5 a second, and the other 300 need 24 s more.
  EXPECT_EQ(formatProgress("video", 300, 600, "frames", 24.0, 10),
            "video [#####-----] 300/600 frames  12.5 frames/s  0:24 left");
  // With nothing done there is no rate to divide by, so rate and time left are omitted. The count
  // is padded to the width of the total.
  EXPECT_EQ(formatProgress("video", 0, 600, "frames", 0.0, 4), "video [----]   0/600 frames");
  // Slow items are given in seconds each: 16 s for 2 blocks is 8 s, and the 15 left take 120 s.
  // 2/17 of four cells is under half a cell, so the bar stays empty.
  EXPECT_EQ(formatProgress("soundtrack", 2, 17, "blocks", 16.0, 4),
            "soundtrack [----]  2/17 blocks  8.00 s each  2:00 left");
  // Part of a second counts as a whole one: 3725.2 becomes 3726, which is 1 h, 2 min and 6 s.
  EXPECT_EQ(formatDuration(3725.2), "1:02:06");
  EXPECT_EQ(formatDuration(59.01), "1:00");
}

TEST(VideoFormat, ContainerAndCodecsFromTheFileName) {
  std::string problem;
  // The extension is matched whatever its case, and an empty codec name takes the container's
  // default.
  auto mp4 = chooseVideoFormat("out/Capture.MP4", "", &problem);
  ASSERT_TRUE(mp4);
  EXPECT_EQ(mp4->container, VideoContainer::Mp4);
  EXPECT_EQ(mp4->videoCodec, VideoCodec::H264);
  EXPECT_EQ(mp4->audioCodec, AudioCodec::Aac);
  auto mkv = chooseVideoFormat("a.mkv", "ffv1", &problem);
  ASSERT_TRUE(mkv);
  EXPECT_EQ(mkv->container, VideoContainer::Matroska);
  EXPECT_EQ(mkv->videoCodec, VideoCodec::Ffv1);
  EXPECT_EQ(mkv->audioCodec, AudioCodec::Flac);
  EXPECT_FALSE(needsEvenSides(VideoCodec::Ffv1));
  EXPECT_TRUE(needsEvenSides(VideoCodec::H264));
  // In "dir.mp4/a" the dot belongs to the folder, so the file has no extension. The last two pair
  // a known container with a codec it is refused.
  const std::pair<const char*, const char*> bad[] = {
      {"a.avi", ""}, {"a", ""}, {"dir.mp4/a", ""}, {"a.mp4", "ffv1"}, {"a.mkv", "vp9"}};
  for (const auto& [path, codec] : bad) {
    // Cleared each time, so that an earlier message cannot pass for this one's.
    problem.clear();
    EXPECT_FALSE(chooseVideoFormat(path, codec, &problem)) << path << " " << codec;
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
