// Captures read back with libavformat: the streams, the frame count and duration, pictures
// against the `frame` command at their times, the sound against the sound renderer's
// blocks at the capture's offset, PNG sequences, and stopping a capture by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/sound_format.h"
#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "tests/gl/harness/gl_test_harness.h"
#include "tests/gl/harness/png_reader.h"
#include "tests/gl/harness/tool_runs.h"
#include "tests/gl/harness/video_file_reader.h"
#include "tools/commands/frame_command.h"
#include "tools/commands/video_command.h"

extern char** environ;

namespace {

constexpr int kW = 160;
constexpr int kH = 90;
constexpr int kFps = 30;
constexpr double kFrom = 27.7;  // one second across the switch to the Vortex scene at 28.2
constexpr double kTo = 28.7;

// The picture that `frame --time t` writes at the capture's size.
RgbaPicture frameCommandPicture(const std::string& folder, double t) {
  const std::string path = folder + "/reference.png";
  const CommandRun run = runInProcess(runFrameCommand, "frame",
                                      {"--time=" + exactDecimal(t), "--size=160x90", "--out=" + path});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  RgbaPicture picture;
  EXPECT_TRUE(readPng(path, &picture)) << path;
  std::remove(path.c_str());
  return picture;
}

// The sound renderer's words for `count` frames from `first`, rendered as the capture
// renders them (the blocks that hold them, at the given block side).
std::vector<int16_t> rendererSound(int blockSide, int64_t first, int64_t count) {
  ensureGlContext();
  setSoundBlockSide(runSettings, blockSide);
  runSettings.mute = 0;
  setUpSoundRenderer();
  const int64_t perBlock = runSettings.samplesPerBlock;
  for (int64_t b = first / perBlock; b <= (first + count - 1) / perBlock; ++b) renderSoundBlock(static_cast<int>(b));
  const int16_t* words = sampleBuffer() + 2 * first;
  return std::vector<int16_t>(words, words + 2 * count);
}

struct Correlation {
  double best = -1;
  int lag = 0;  // frames by which the decoded sound lags the reference
};

// Normalized correlation of the decoded sound with the reference at lags within ±maxLag
// frames, over the frames both cover at every lag.
Correlation correlate(const std::vector<float>& decoded, const std::vector<int16_t>& reference, int maxLag) {
  Correlation result;
  const long frames = static_cast<long>(std::min(decoded.size(), reference.size()) / 2);
  for (int lag = -maxLag; lag <= maxLag; lag += 1) {
    double dr = 0, dd = 0, rr = 0;
    for (long i = maxLag; i < frames - maxLag; ++i) {
      for (int c = 0; c < 2; ++c) {
        const double d = decoded[2 * static_cast<size_t>(i + lag) + c];
        const double r = reference[2 * static_cast<size_t>(i) + c] / 32768.0;
        dr += d * r;
        dd += d * d;
        rr += r * r;
      }
    }
    const double value = dr / std::sqrt(dd * rr + 1e-30);
    if (value > result.best) result = Correlation{value, lag};
  }
  return result;
}

TEST(VideoCapture, OneSecondAcrossTheSceneChangeMatchesFramesAndSoundtrack) {
  const std::string folder = makeScratchFolder("capture");
  const std::string out = folder + "/cut.mp4";
  const CommandRun run = runInProcess(
      runVideoCommand, "video",
      {"--out", out, "--size", "160x90", "--fps", "30", "--from", "27.7", "--to", "28.7", "--block", "128"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"cut.mp4"});

  DecodedVideo video;
  std::string error;
  ASSERT_TRUE(readVideoFile(out, &video, &error)) << error;
  EXPECT_EQ(video.videoStreams, 1);
  EXPECT_EQ(video.audioStreams, 1);
  EXPECT_EQ(video.videoCodec, "h264");
  EXPECT_EQ(video.audioCodec, "aac");
  EXPECT_EQ(video.width, kW);
  EXPECT_EQ(video.height, kH);
  EXPECT_DOUBLE_EQ(video.frameRate, kFps);
  ASSERT_EQ(video.frames.size(), 30u);
  EXPECT_NEAR(video.durationSeconds, 1.0, 0.5 / kFps);
  for (size_t n = 0; n < video.framePtsSeconds.size(); ++n) {
    EXPECT_NEAR(video.framePtsSeconds[n], static_cast<double>(n) / kFps, 1e-3) << "frame " << n;
  }

  // The last Leaf frame, the first Vortex frame and the two ends.
  for (long n : {0L, 15L, 16L, 29L}) {
    const double t = kFrom + static_cast<double>(n) / kFps;
    const RgbaPicture reference = frameCommandPicture(folder, t);
    const double psnr = lumaPsnr(video.frames[static_cast<size_t>(n)], reference.pixels);
    EXPECT_GT(psnr, 35.0) << "frame " << n << " at t = " << t << " (RGB: "
                          << rgbPsnr(video.frames[static_cast<size_t>(n)], reference.pixels) << " dB)";
  }
  // The frames do differ from their neighbours across the switch, so the match above is the
  // frame of that time and not any frame.
  EXPECT_LT(lumaPsnr(video.frames[15], frameCommandPicture(folder, kFrom + 16.0 / kFps).pixels), 25.0);

  EXPECT_EQ(video.sampleRate, 44100);
  const int64_t first = soundFrameAtTime(kFrom);
  const std::vector<int16_t> reference = rendererSound(128, first, 44100);
  EXPECT_NEAR(static_cast<double>(video.sound.size()) / 2, 44100.0, 1024.0);
  EXPECT_NEAR(video.firstSoundPtsSeconds, 0.0, 1024.0 / 44100);
  const Correlation c = correlate(video.sound, reference, 2048);
  EXPECT_GT(c.best, 0.99);
  EXPECT_LE(std::abs(c.lag), 1024) << "the sound starts " << c.lag << " frames off";
  removeFolder(folder);
}

TEST(VideoCapture, LosslessMatroskaHoldsTheExactFramesAndSoundtrackWords) {
  struct Case {
    const char* from;
    const char* to;
    int fps;
    size_t frames;
    int64_t songFrames;     // sound frames from the soundtrack
    int64_t silentFrames;   // then silence: what the last frame lasts past the song's end
  };
  const Case cases[] = {
      {"28.1", "28.2", 30, 3, 4410, 0},
      // At the song's end with the smallest block and one frame a second: the frame at 99.5 s
      // lasts a second, of which the song holds half.
      {"99.5", "100", 1, 1, 22050, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    const std::string folder = makeScratchFolder("lossless");
    const std::string out = folder + "/exact.mkv";
    const CommandRun run = runInProcess(runVideoCommand, "video",
                                        {"--out", out, "--codec", "ffv1", "--size", "161x91", "--fps",
                                         std::to_string(c.fps), "--from", c.from, "--to", c.to, "--block", "128",
                                         "--fsaa", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    DecodedVideo video;
    std::string error;
    ASSERT_TRUE(readVideoFile(out, &video, &error)) << error;
    EXPECT_EQ(video.videoCodec, "ffv1");
    EXPECT_EQ(video.audioCodec, "flac");
    ASSERT_EQ(video.frames.size(), c.frames);
    const double from = std::stod(c.from);
    for (size_t n = 0; n < c.frames; ++n) {
      const double t = from + static_cast<double>(n) / c.fps;
      const std::string path = folder + "/reference.png";
      const CommandRun frame = runInProcess(
          runFrameCommand, "frame", {"--time", exactDecimal(t), "--size", "161x91", "--fsaa", "4", "--out", path});
      ASSERT_EQ(frame.exitCode, 0) << frame.err;
      RgbaPicture reference;
      ASSERT_TRUE(readPng(path, &reference));
      EXPECT_TRUE(video.frames[n] == reference.pixels) << "frame " << n;
    }
    // FLAC gives back the very words, from the frame playback starts at for T0.
    std::vector<int16_t> reference = rendererSound(128, soundFrameAtTime(from), c.songFrames);
    reference.resize(reference.size() + 2 * static_cast<size_t>(c.silentFrames), 0);
    ASSERT_EQ(video.sound.size(), reference.size());
    size_t differing = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
      differing += std::lround(video.sound[i] * 32768.0) != reference[i];
    }
    EXPECT_EQ(differing, 0u);
    removeFolder(folder);
  }
}

TEST(VideoCapture, SoundBlocksRenderedAloneEqualTheSameBlocksRenderedInOrder) {
  // The capture renders only the blocks that hold its stretch; each block's words must
  // depend on its first frame alone.
  ensureGlContext();
  setSoundBlockSide(runSettings, 128);
  runSettings.mute = 0;
  setUpSoundRenderer();
  for (int b = 0; b <= 3; ++b) renderSoundBlock(b);
  const size_t words = 2 * 128 * 128;
  const std::vector<int16_t> inOrder(sampleBuffer() + 3 * words, sampleBuffer() + 4 * words);
  setUpSoundRenderer();
  renderSoundBlock(3);
  const std::vector<int16_t> alone(sampleBuffer() + 3 * words, sampleBuffer() + 4 * words);
  EXPECT_EQ(alone, inOrder);
  int nonZero = 0;
  for (int16_t w : alone) nonZero += w != 0;
  EXPECT_GT(nonZero, 1000);  // the song sounds in that block
}

TEST(VideoCapture, FramesFolderHoldsThePicturesOfTheFrameCommand) {
  const std::string folder = makeScratchFolder("frames");
  const std::string frames = folder + "/seq";
  const CommandRun run = runInProcess(
      runVideoCommand, "video",
      {"--frames=" + frames, "--size=160x90", "--fps=30", "--from=69.9", "--to=70", "--fsaa=4"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> expected = {"frame-000000.png", "frame-000001.png", "frame-000002.png"};
  ASSERT_EQ(folderEntries(frames), expected);
  for (long n = 0; n < 3; ++n) {
    const double t = 69.9 + static_cast<double>(n) / 30;
    RgbaPicture captured;
    ASSERT_TRUE(readPng(frames + "/" + expected[static_cast<size_t>(n)], &captured));
    const std::string path = folder + "/reference.png";
    const CommandRun frame = runInProcess(
        runFrameCommand, "frame", {"--time", exactDecimal(t), "--size", "160x90", "--fsaa", "4", "--out", path});
    ASSERT_EQ(frame.exitCode, 0) << frame.err;
    RgbaPicture reference;
    ASSERT_TRUE(readPng(path, &reference));
    EXPECT_EQ(captured.width, kW);
    EXPECT_EQ(captured.height, kH);
    EXPECT_TRUE(captured.pixels == reference.pixels) << "frame " << n << " at t = " << t;
  }
  removeFolder(folder);
}

// Waits (polling, up to two minutes) until `done` holds; false if it never does.
template <typename Condition>
bool waitFor(Condition done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string fileText(const std::string& path) {
  const std::vector<unsigned char> bytes = readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

struct StopCase {
  int signalNumber;
  const char* stage;     // what the log shows when the signal is sent ("" for nothing)
  int expectedExitCode;  // 128 plus the signal
  std::vector<std::string> arguments;
  const char* command = "video";
  const char* fileName = "long.mp4";
};

TEST(VideoCapture, AStopRequestLeavesNoFileAndANonZeroExitCode) {
  const std::vector<StopCase> cases = {
      // During the synthesis of the soundtrack (the whole song at the smallest block).
      {SIGINT, "soundtrack [", 130, {"--size", "160x90", "--fps", "30", "--block", "128"}},
      // During the drawing of the frames, with the file begun.
      {SIGTERM, "video [", 143,
       {"--size", "320x180", "--fps", "240", "--from", "99", "--to", "100", "--block", "128"}},
      // A large frame, stopped while it is drawn: its file is begun before the drawing.
      {SIGINT, "", 130, {"--time", "40", "--size", "2048x2048", "--fsaa", "36"}, "frame", "large.png"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.stage);
    const std::string folder = makeScratchFolder("stop");
    const std::string outFolder = folder + "/out";
    ASSERT_EQ(mkdir(outFolder.c_str(), 0777), 0);
    const std::string log = folder + "/stderr.txt";
    const std::string target = outFolder + "/" + c.fileName;
    std::vector<std::string> args = {toolProgramPath(), c.command, "--out", target};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const bool reached = waitFor([&] {
      return fileText(log).find(c.stage) != std::string::npos && !folderEntries(outFolder).empty();
    });
    EXPECT_TRUE(reached) << fileText(log);
    kill(child, c.signalNumber);
    int status = 0;
    ASSERT_TRUE(waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.expectedExitCode);
    EXPECT_NE(fileText(log).find("stopped; " + target + " was not written"), std::string::npos) << fileText(log);
    EXPECT_TRUE(folderEntries(outFolder).empty());
    removeFolder(folder);
  }
}

}  // namespace
