/*
 * Turns a stretch of the production into a video file with sound or into a folder of PNG frames.
 * The options are reduced to a checked VideoOptions and a span of frames; for a video the
 * soundtrack blocks of that span are synthesized first and copied into one sound buffer.
 * captureFrames then takes a job, which either writes one PNG or hands the encoder one picture and
 * its share of the sound. A video is built under a temporary path and gets its final name in the
 * last step, whereas each PNG is committed on its own.
 */
#include "tools/commands/video_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "base/scene_times.h"
#include "gl/gl_api.h"
#include "tools/files/atomic_file.h"
#include "tools/capture/capture_span.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/option_values.h"
#include "tools/capture/headless_pipeline.h"
#include "tools/files/png_writer.h"
#include "tools/command_line/progress_line.h"
#include "tools/command_line/stop_signals.h"
#include "tools/capture/video_capture.h"
#include "tools/capture/video_encoder.h"
#include "tools/capture/video_format.h"

namespace {

const char* const kSynopsis =
    "ombrevalisse-render video (--out FILE.mp4|FILE.mkv | --frames DIR) [--size WxH] [--fps N] "
    "[--fsaa N] [--block S] [--from T0] [--to T1] [--crf Q] [--codec h264|ffv1]";

// The help and error texts of --fps spell this limit out, so they have to change with it.
constexpr int kMaxFps = 240;
// The --crf help text names this default in words as well.
constexpr int kDefaultCrf = 16;
// Threads compressing PNG frames at once: a 1920 x 1080 frame takes one of them some
// 0.1 to 0.2 s, so three keep up with frames drawn every 50 ms.
constexpr int kPngWorkers = 3;

// The checked options, as the capture uses them. Exactly one of out and framesFolder is filled,
// and an empty framesFolder is what marks a video run. format is chosen only for a video file and
// keeps its initial value for PNG frames.
struct VideoOptions {
  std::string out;
  std::string framesFolder;
  FrameSize size{1920, 1080};
  int fps = 60;
  int fsaa = kDefaultFsaaSamples;
  int blockSide = kDefaultSoundBlockSide;
  double from = 0.0;
  double to = kEndTime;
  int crf = kDefaultCrf;
  VideoFormat format{};
};

// Reads and checks the options; nothing with the exit code set when the command ends here.
std::optional<VideoOptions> readOptions(CommandLine& line, int argc, char** argv, int* exitCode) {
  // An omitted option is read from these texts by the same parsing as a given one, and the result
  // overwrites the field in VideoOptions. These texts therefore decide the defaults, and the two
  // sets of values should agree.
  std::string sizeText = "1920x1080", fpsText = "60", fsaaText = std::to_string(kDefaultFsaaSamples),
              blockText = std::to_string(kDefaultSoundBlockSide);
  std::string fromText = "0", toText = "100", crfText = std::to_string(kDefaultCrf), codecText;
  VideoOptions options;
  line.addValue("--out", &options.out, "FILE", "the video file: .mp4 (H.264, AAC) or .mkv (H.264 or FFV1, FLAC)");
  line.addValue("--frames", &options.framesFolder, "DIR",
                "instead of a video, one PNG per frame, DIR/frame-000000.png on (no sound)");
  line.addValue("--size", &sizeText, "WxH", "the frame size in pixels, each side 1 to 8192 (default 1920x1080)");
  line.addValue("--fps", &fpsText, "N", "frames per second, 1 to 240 (default 60)");
  line.addValue("--fsaa", &fsaaText, "N", "resolve samples: 1, 4, 9, 16, 25 or 36 (default " + fsaaText + ")");
  line.addValue("--block", &blockText, "S", "the sound block side: 128, 256, 512 or 1024 (default " + blockText + ")");
  line.addValue("--from", &fromText, "T0", "the first frame's time in seconds, 0 to 100 (default 0)");
  line.addValue("--to", &toText, "T1", "the end of the capture in seconds, above T0, at most 100 (default 100)");
  line.addValue("--crf", &crfText, "Q",
                "H.264 quality, 0 (best) to 51 (smallest); default 16, which looks like the rendered frames");
  line.addValue("--codec", &codecText, "NAME", "the video codec in a .mkv: h264 (default) or ffv1 (lossless)");

  // Lets each check end the function in one statement: it stores the exit code and returns the
  // empty result that readOptions passes on.
  auto stop = [&](int code) {
    *exitCode = code;
    return std::nullopt;
  };
  if (const auto code = line.parse(argc, argv, {})) return stop(*code);
  // Equal answers mean that both options were given or neither was, and both cases are refused.
  if (line.given("--out") == line.given("--frames")) {
    return stop(line.usageError("give either --out FILE or --frames DIR"));
  }
  const auto size = parseFrameSize(sizeText);
  if (!size) return stop(line.usageError("--size needs WxH, each side from 1 to 8192, for example 1280x720"));
  options.size = *size;
  const auto fps = parseInteger(fpsText);
  if (!fps || *fps < 1 || *fps > kMaxFps) return stop(line.usageError("--fps needs a whole number from 1 to 240"));
  options.fps = *fps;
  const auto fsaa = parseInteger(fsaaText);
  if (!fsaa || !isResolveSampleCount(*fsaa)) return stop(line.usageError("--fsaa needs 1, 4, 9, 16, 25 or 36"));
  options.fsaa = *fsaa;
  const auto block = parseInteger(blockText);
  if (!block || !isSoundBlockSide(*block)) return stop(line.usageError("--block needs 128, 256, 512 or 1024"));
  options.blockSide = *block;
  const auto from = parseNumber(fromText);
  if (!from || *from < 0.0 || *from > kEndTime) return stop(line.usageError("--from needs a time from 0 to 100"));
  const auto to = parseNumber(toText);
  if (!to || *to < 0.0 || *to > kEndTime) return stop(line.usageError("--to needs a time from 0 to 100"));
  if (*from >= *to) return stop(line.usageError("--from must be before --to"));
  options.from = *from;
  options.to = *to;
  // Having --from before --to is not enough, since a stretch shorter than the distance between
  // frames can fall between two of them. Past this check there is at least one frame to capture.
  if (captureSpan(options.from, options.to, options.fps).frameCount == 0) {
    return stop(line.usageError("--from " + fromText + " --to " + toText + " holds no frame at " + fpsText +
                                " fps (frames are 1/" + fpsText + " s apart)"));
  }
  const auto crf = parseInteger(crfText);
  if (!crf || *crf < 0 || *crf > 51) return stop(line.usageError("--crf needs a whole number from 0 to 51"));
  options.crf = *crf;

  // PNG frames leave here, before a format is chosen, so the rule about even sides below does not
  // apply to them. Options that only a video encoder uses are refused rather than ignored.
  if (line.given("--frames")) {
    if (line.given("--codec") || line.given("--crf")) {
      return stop(line.usageError("--codec and --crf apply to a video file, not to --frames"));
    }
    return options;
  }
  std::string problem;
  const auto format = chooseVideoFormat(options.out, codecText, &problem);
  if (!format) return stop(line.usageError(problem));
  options.format = *format;
  // Only a --crf that was typed is refused; for FFV1 the default quality still sits in
  // options.crf.
  if (line.given("--crf") && format->videoCodec != VideoCodec::H264) {
    return stop(line.usageError("--crf applies to H.264; FFV1 is lossless"));
  }
  // 4:2:0 stores one colour sample for each 2 x 2 pixels, so both sides must divide by two:
  // 1281x720 is refused for H.264 because 1281 % 2 is 1.
  if (needsEvenSides(format->videoCodec) && (options.size.width % 2 != 0 || options.size.height % 2 != 0)) {
    return stop(line.usageError("--size needs even sides for H.264 (4:2:0 colour); " + sizeText +
                                " is odd; use .mkv with --codec ffv1 for odd sizes"));
  }
  return options;
}

// The folder for --frames: made if it does not exist (its parent must), and checked.
bool prepareFramesFolder(const std::string& folder, std::string* error) {
  // A path that already exists is accepted here even if it is not a folder; the check below has
  // the last word. mkdir makes only the last part of the path.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    *error = "cannot make the folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  return checkFolderWritable(folder, error);
}

// Index 42 gives "frame-000042.png". Six digits keep the names in frame order when sorted, and 100
// seconds at 240 fps come to about 24000 frames, well within them.
std::string frameFileName(const std::string& folder, long index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06ld.png", index);
  return folder + "/" + name;
}

// Synthesizes the soundtrack blocks that hold the span's sound, as the production renders
// every block (the same renderer and block size; a block's words depend only on its first
// frame, so the blocks outside the span are not needed).
bool synthesizeSpan(const CaptureSpan& span, int blockSide) {
  // Sound is never muted in a video, so both settings are written before the renderer is set up.
  // soundBlockShape() takes no side of its own and is asked only after that.
  setSoundBlockSide(runSettings, blockSide);
  runSettings.mute = 0;
  setUpSoundRenderer();
  const SoundBlockRange blocks = soundBlocksOfSpan(span, soundBlockShape().frames);
  const int first = blocks.first;
  const int last = blocks.last;
  ProgressLine progress("soundtrack", last - first + 1, "blocks");
  int done = 0;
  // Each draw takes several blocks, and the last one takes what is left: blocks 2 to 8 at four per
  // draw are drawn as 2 to 5 and then 6 to 8, where count is min(4, 8 - 6 + 1) = 3.
  for (int b = first; b <= last && !stopRequested(); b += soundBlocksPerDraw()) {
    const int count = std::min(soundBlocksPerDraw(), last - b + 1);
    renderSoundBlocks(b, count);
    done += count;
    progress.update(done);
  }
  progress.finish(done == last - first + 1);
  // A stop that arrives after the last block still counts, so the caller gives up before opening
  // the encoder.
  return !stopRequested();
}

// The span's sound, interleaved stereo: its song frames from the rendered soundtrack, then
// silence for what the last frame holds past the song's end.
std::vector<int16_t> spanSound(const CaptureSpan& span) {
  // The buffer starts as zeros at its full length and only the song's part is copied over it, so
  // whatever lies past the song's end stays silent. Index 0 is the start of the span, not of the
  // song.
  std::vector<int16_t> sound(static_cast<size_t>(span.audioFrameCount) * kSoundChannelCount, 0);
  // The offset is in words: a span beginning at sound frame 88200, two seconds in, starts at word
  // 176400.
  const int16_t* song = sampleBuffer() + kSoundChannelCount * span.firstAudioFrame;
  std::copy(song, song + kSoundChannelCount * span.songAudioFrames, sound.begin());
  return sound;
}

// Formats the size of a file for the closing message: 345678 bytes read "346 kB" and 1500000 read
// "1.5 MB". If the size cannot be read it gives "?", since the capture itself has succeeded by
// then.
std::string megabytes(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return "?";
  char text[32];
  const double bytes = static_cast<double>(status.st_size);
  if (bytes < 1e6) {
    std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  }
  return text;
}

// Reports an interrupted run with what became of its output and returns the exit code for the stop
// signal. Files are abandoned by the callers, before they call it.
int stopped(const std::string& what) {
  std::fprintf(stderr, "ombrevalisse-render video: stopped; %s\n", what.c_str());
  return stopExitCode();
}

}  // namespace

// The order matters: the output place is claimed first, then the pipeline provides the GL context
// that the sound synthesis needs, then the encoder opens, and only then are frames drawn.
int runVideoCommand(int argc, char** argv) {
  CommandLine line("video", kSynopsis,
                   "Captures a stretch of the production, picture and sound in sync, into a video "
                   "file or a numbered PNG sequence.");
  int exitCode = 0;
  const auto parsed = readOptions(line, argc, argv, &exitCode);
  if (!parsed) return exitCode;
  const VideoOptions& options = *parsed;
  const int width = options.size.width;
  const int height = options.size.height;
  const CaptureSpan span = captureSpan(options.from, options.to, options.fps);
  const bool toFolder = !options.framesFolder.empty();

  // The place is checked before anything is drawn.
  // From here on a stop request removes what was begun instead of ending the process.
  const StopSignalScope stopSignals;  // declared before the file and encoder: in place while they end
  std::string error;
  AtomicFile file;
  // In folder mode this file is never opened, as each frame opens one of its own inside the job.
  if (toFolder ? !prepareFramesFolder(options.framesFolder, &error) : !file.open(options.out, &error)) {
    return line.runtimeError(error);
  }
  if (!prepareHeadlessPipeline(width, height, options.fsaa, &error)) {
    return line.runtimeError("no headless OpenGL: " + error);
  }
  const std::string shownName = toFolder ? options.framesFolder : options.out;
  // PNG frames carry no sound, so the synthesis is skipped for them. A false result means only
  // that a stop was requested.
  if (!toFolder && !synthesizeSpan(span, options.blockSide)) {
    file.abandon();
    return stopped(options.out + " was not written");
  }
  // The sound renderer leaves its own target, program and viewport.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  glViewport(0, 0, width, height);

  // These are declared outside the branches because the job refers to the encoder and the sound by
  // reference and runs later, inside captureFrames.
  VideoEncoder encoder;
  std::vector<int16_t> sound;
  EncodingThread::Job job;
  if (toFolder) {
    // Several of these can run at once. Each has its own PNG buffer, file and error text and only
    // reads what they share, and a change here has to keep it so.
    job = [&](const std::vector<uint8_t>& pixels, long n, std::string* jobError) {
      const std::vector<uint8_t> png = encodePng(width, height, pixels.data(), true);
      AtomicFile frameFile;
      return frameFile.open(frameFileName(options.framesFolder, n), jobError) &&
             frameFile.write(png.data(), png.size(), jobError) && frameFile.commit(jobError);
    };
  } else {
    // The encoder writes to the file's working path, so nothing appears under the requested name
    // until the commit.
    const VideoEncoderSettings settings{options.format, width, height, options.fps, options.crf,
                                        kSoundSampleRate, true};
    if (!encoder.open(settings, file.writingPath(), options.out, &error)) {
      file.abandon();
      return line.runtimeError(error);
    }
    sound = spanSound(span);
    job = [&](const std::vector<uint8_t>& pixels, long n, std::string* jobError) {
      // Sound is cut at running totals instead of a fixed length per picture, so rounding cannot
      // add up and pull sound and picture apart. Frame n takes what lies between the total through
      // n - 1 and the total through n; at 735 sound frames a picture, frame 2 takes 1470 up to but
      // not including 2205. This relies on the frames arriving in order.
      const int64_t begin = n == 0 ? 0 : audioFramesThrough(span, n - 1);
      const int64_t end = audioFramesThrough(span, n);
      return encoder.addFrame(pixels.data(), jobError) &&
             encoder.addAudio(sound.data() + kSoundChannelCount * begin, static_cast<size_t>(end - begin), jobError);
    };
  }

  ProgressLine progress("video", span.frameCount, "frames");
  // PNG frames are files of their own: several are compressed at once, so that writing
  // them keeps up with drawing. A video encoder takes its frames in order, on one thread.
  const CaptureEnd end = captureFrames(span, width, height, job, &progress, &error, toFolder ? kPngWorkers : 1);
  progress.finish(end == CaptureEnd::Completed);
  if (end == CaptureEnd::Stopped) {
    file.abandon();
    return stopped(toFolder ? "the frames written so far are complete; the one being written was removed"
                            : options.out + " was not written");
  }
  // The job's error text has reached error by way of captureFrames. In folder mode the frames
  // committed earlier stay in place.
  if (end == CaptureEnd::Failed) {
    file.abandon();
    return line.runtimeError(error);
  }
  // Handlers stay in place while the file is finished, so that a stop now still removes it.
  if (!toFolder && !encoder.finish(&error)) {
    file.abandon();
    return line.runtimeError(error);
  }
  if (stopRequested()) {
    file.abandon();
    return stopped(options.out + " was not written");
  }
  if (!toFolder && !file.commit(&error)) {
    return line.runtimeError(error);
  }
  // The size is looked up under the final name, which works only now that the commit has been
  // made.
  std::fprintf(stderr, "video: %ld frames (%.2f s at %d fps, %dx%d) written to %s%s\n", span.frameCount,
               static_cast<double>(span.frameCount) / options.fps, options.fps, width, height,
               shownName.c_str(), toFolder ? "" : (" (" + megabytes(options.out) + ")").c_str());
  return 0;
}
