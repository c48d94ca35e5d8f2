#include "tools/commands/soundtrack_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "tools/files/atomic_file.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/command_options.h"
#include "tools/capture/headless_gl_context.h"
#include "tools/files/pcm_comparison.h"
#include "tools/files/pcm_digest.h"
#include "tools/files/wav_reader.h"
#include "tools/command_line/progress_line.h"
#include "tools/command_line/stop_signals.h"
#include "tools/files/wav_writer.h"

namespace {

const char* const kSynopsis =
    "ombrevalisse-render soundtrack --block S [--mute] [--out FILE.wav] [--whole-buffer] [--compare REF.wav]";

// The frames of the song's 100 seconds.
constexpr int32_t kSongFrames = static_cast<int32_t>(kSoundSampleRate * kSoundDuration);

}  // namespace

int32_t soundtrackFrameCount(int blockSide, bool wholeBuffer) {
  return wholeBuffer ? soundTotalFramesFor(blockSide * blockSide) : kSongFrames;
}

int runSoundtrackCommand(int argc, char** argv) {
  CommandLine line("soundtrack", kSynopsis,
                   "Renders the soundtrack on the GPU headless, as the production does, into a WAV file.");
  std::string blockText, out, compare;
  bool mute = false;
  bool wholeBuffer = false;
  line.addValue("--block", &blockText, "S", "the side of the square sound block: 128, 256, 512 or 1024");
  line.addFlag("--mute", &mute, "render silence, as the launcher's Mute does");
  line.addValue("--out", &out, "FILE.wav", "the WAV file to write (optional with --compare)");
  line.addFlag("--whole-buffer", &wholeBuffer,
               "write the whole sample buffer (100.31 to 118.89 s, by block size) instead of the "
               "song's 100 s");
  line.addValue("--compare", &compare, "REF.wav",
                "compare the render word by word with REF.wav (the same frames) and print the largest "
                "difference, the words that differ and the difference's RMS in dBFS; exit status 3 beyond "
                "the tolerance (4 steps, -90 dBFS)");
  if (const auto code = line.parse(argc, argv, {"--block"})) return *code;
  const auto side = parseInteger(blockText);
  if (!side || !isSoundBlockSide(*side)) return line.usageError("--block needs 128, 256, 512 or 1024");
  if (out.empty() && compare.empty()) return line.usageError("--out or --compare is required");

  const int32_t samplesPerBlock = *side * *side;
  const int32_t frames = soundtrackFrameCount(*side, wholeBuffer);
  const size_t words = static_cast<size_t>(frames) * kSoundChannelCount;

  // The reference is read before the synthesis, so that a wrong one is reported at once.
  WavSamples reference;
  std::string error;
  if (!compare.empty()) {
    if (!readWav(compare, &reference, &error)) return line.runtimeError(error);
    if (reference.channels != kSoundChannelCount || reference.sampleRate != kSoundSampleRate ||
        reference.samples.size() != words) {
      return line.runtimeError(compare + " holds " +
                               std::to_string(reference.samples.size() / std::max(reference.channels, 1)) +
                               " frames of " + std::to_string(reference.channels) + " channels at " +
                               std::to_string(reference.sampleRate) + " Hz; this render is " + std::to_string(frames) +
                               " stereo frames at " + std::to_string(kSoundSampleRate) + " Hz");
    }
  }

  // The file is made, its space set aside and its header written before the synthesis, so
  // that a place that cannot take it is reported at once rather than minutes later.
  // From here on a stop request removes the file begun below instead of ending the process.
  installStopSignalHandlers();
  AtomicFile file;
  const bool writing = !out.empty();
  const std::vector<uint8_t> header = wavFileHeader(static_cast<size_t>(frames), kSoundSampleRate, kSoundChannelCount);
  if (writing &&
      (!file.open(out, &error) || !file.reserve(wavFileSize(static_cast<size_t>(frames), kSoundChannelCount), &error) ||
       !file.write(header.data(), header.size(), &error))) {
    removeStopSignalHandlers();
    return line.runtimeError(error);
  }

  if (!createHeadlessGlContext(64, 36, &error)) {
    if (writing) file.abandon();
    removeStopSignalHandlers();
    return line.runtimeError("no headless OpenGL: " + error);
  }
  setSoundBlockSide(runSettings, *side);
  runSettings.mute = mute ? 1 : 0;

  setUpSoundRenderer();
  const int blocks = (frames + samplesPerBlock - 1) / samplesPerBlock;
  ProgressLine progress("soundtrack", blocks, "blocks");
  int done = 0;
  for (; done < blocks && !stopRequested(); ++done) {
    renderSoundBlock(done);
    progress.update(done + 1);
  }
  progress.finish(done == blocks);
  // Handlers stay in place while the file is written, so that a stop then still removes it.
  const bool written = done == blocks && (!writing || writeWavSamples(file, sampleBuffer(), words, &error));
  if (stopRequested()) {
    if (writing) {
      file.abandon();
      std::fprintf(stderr, "ombrevalisse-render soundtrack: stopped; %s was not written\n", out.c_str());
    } else {
      std::fprintf(stderr, "ombrevalisse-render soundtrack: stopped; nothing was compared\n");
    }
    const int code = stopExitCode();
    removeStopSignalHandlers();
    return code;
  }
  const bool committed = written && (!writing || file.commit(&error));
  removeStopSignalHandlers();
  if (!committed) return line.runtimeError(error);
  if (writing) {
    std::fprintf(stderr, "soundtrack: %d frames (%.2f s) written to %s\n", frames,
                 static_cast<double>(frames) / kSoundSampleRate, out.c_str());
  }
  // The fingerprint of every word of the SampleBuffer (all its blocks, whatever was written).
  std::printf("sha256 %s (SampleBuffer, %d frames)\n",
              pcmSha256Hex(sampleBuffer(), static_cast<size_t>(soundTotalFrames()) * kSoundChannelCount).c_str(),
              soundTotalFrames());
  if (compare.empty()) return 0;
  const PcmDifference difference = comparePcm(sampleBuffer(), reference.samples.data(), words);
  const bool within = withinSoundTolerance(difference);
  std::printf("compare %s: %s: %s\n", compare.c_str(), describePcmDifference(difference).c_str(),
              within ? "within tolerance" : "BEYOND tolerance");
  return within ? 0 : kBeyondToleranceExitCode;
}
