/*
 * Renders blocks of the soundtrack on the GPU into the shared sample buffer, then writes a stretch
 * of it to a WAV file, compares it with a reference, or both. The options settle first which
 * blocks are drawn and how many frames are kept, and the reference check, the file header and the
 * final output all use that one count. Block side and mute reach the renderer through the global
 * runSettings, filled in before it is set up. The WAV file is committed only after all blocks are
 * drawn and no stop was requested, and the digest and comparison follow the commit.
 */
#include "tools/commands/soundtrack_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "tools/files/atomic_file.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/option_values.h"
#include "tools/capture/headless_gl_context.h"
#include "tools/files/pcm_comparison.h"
#include "tools/files/pcm_digest.h"
#include "tools/files/wav_reader.h"
#include "tools/command_line/progress_line.h"
#include "tools/command_line/stop_signals.h"
#include "tools/files/wav_writer.h"

namespace {

const char* const kSynopsis =
    "ombrevalisse-render soundtrack [--block S] [--mute] [--out FILE.wav] [--whole-buffer | --blocks FIRST-LAST] "
    "[--compare REF.wav]";

// The frames of the song's 100 seconds.
constexpr int32_t kSongFrames = static_cast<int32_t>(kSoundSampleRate * kSoundDuration);

}  // namespace

int32_t soundtrackFrameCount(int blockSide, bool wholeBuffer) {
  return wholeBuffer ? soundBlockShapeFor(blockSide).totalFrames : kSongFrames;
}

// With "3-5" the dash is at index 1, giving blocks 3 to 5; with "7" there is no dash, so the first
// number also serves as the last. In "-2" the search starts past the sign, so the whole text is
// taken as one number and refused for being below 0. A reversed range or a block at or past
// blockCount gives nothing.
std::optional<SoundBlockSpan> parseSoundBlockSpan(const std::string& text, int32_t blockCount) {
  const size_t dash = text.find('-', 1);  // not a leading sign
  const auto first = parseInteger(text.substr(0, dash));
  const auto last = dash == std::string::npos ? first : parseInteger(text.substr(dash + 1));
  if (!first || !last || *first < 0 || *first > *last || *last >= blockCount) return std::nullopt;
  return SoundBlockSpan{*first, *last};
}

int runSoundtrackCommand(int argc, char** argv) {
  CommandLine line("soundtrack", kSynopsis,
                   "Renders the soundtrack on the GPU headless, as the production does, into a WAV file, and "
                   "prints the SHA-256 of the whole sample buffer on standard output, for comparing renders; "
                   "with --compare, measures the render against a reference.");
  std::string blockText = "512", out, compare, spanText;
  bool mute = false;
  bool wholeBuffer = false;
  line.addValue("--block", &blockText, "S",
                "the side of the square sound block: 128, 256, 512 or 1024 (default 512, as the launcher's)");
  line.addFlag("--mute", &mute, "render silence, as the launcher's Mute does");
  line.addValue("--out", &out, "FILE.wav", "the WAV file to write (optional with --compare)");
  line.addFlag("--whole-buffer", &wholeBuffer,
               "write the whole sample buffer (100.31 to 118.89 s, by block size) instead of the "
               "song's 100 s");
  line.addValue("--blocks", &spanText, "FIRST-LAST",
                "render only blocks FIRST to LAST (or one block N) and write their frames, whole blocks "
                "from frame FIRST * S * S on (for comparing a short span with another renderer)");
  line.addValue("--compare", &compare, "REF.wav",
                "compare the render word by word with REF.wav (the same frames) and print the largest "
                "difference, the words that differ and the difference's RMS in dBFS; exit status 3 beyond "
                "the tolerance (4 steps, -90 dBFS)");
  if (const auto code = line.parse(argc, argv, {})) return *code;
  const auto side = parseInteger(blockText);
  if (!side || !isSoundBlockSide(*side)) return line.usageError("--block needs 128, 256, 512 or 1024");
  // Neither option is compulsory alone, so this either-or rule is checked by hand after parsing.
  if (out.empty() && compare.empty()) return line.usageError("--out or --compare is required");
  const bool writing = !out.empty();
  if (writing) {
    if (const auto problem = outNameProblem(out, ".wav")) return line.usageError(*problem);
  }

  const SoundBlockShape shape = soundBlockShapeFor(*side);
  std::optional<SoundBlockSpan> span;
  // The span can only be checked once the block size is known, because shape.count, the number of
  // valid blocks, depends on it.
  if (!spanText.empty()) {
    if (wholeBuffer) return line.usageError("--blocks and --whole-buffer exclude each other");
    span = parseSoundBlockSpan(spanText, shape.count);
    if (!span) {
      return line.usageError("--blocks needs N or FIRST-LAST, blocks from 0 to " + std::to_string(shape.count - 1) +
                             " at block size " + std::to_string(*side));
    }
  }
  const int32_t firstBlock = span ? span->first : 0;
  // A span counts whole blocks with both ends included: blocks 2 to 4 make (4 - 2 + 1) = 3 blocks,
  // which at side 512 is 3 * 262144 = 786432 frames. Without a span the count may end inside a
  // block.
  const int32_t frames =
      span ? (span->last - span->first + 1) * shape.frames : soundtrackFrameCount(*side, wholeBuffer);
  // A word is one 16-bit sample of one channel, so the song's 4410000 stereo frames are 8820000
  // words. Writing, comparing and the digest of a span all count in words.
  const size_t words = static_cast<size_t>(frames) * kSoundChannelCount;

  // The reference is read before the synthesis, so that a wrong one is reported at once.
  std::string error;
  WavSamples reference;
  if (!compare.empty()) {
    if (!readWav(compare, &reference, &error)) return line.runtimeError(error);
    // The comparison runs over exactly this many words of both buffers, so a reference of any
    // other length, channel count or rate is turned down here.
    if (reference.channels != kSoundChannelCount || reference.sampleRate != kSoundSampleRate ||
        reference.samples.size() != words) {
      // The channel count is raised to at least 1 so that a reference reporting 0 channels does
      // not divide by zero in its own error message.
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
  const StopSignalScope stopSignals;  // declared before the file: in place while it is abandoned
  AtomicFile file;
  const std::vector<uint8_t> header = wavFileHeader(static_cast<size_t>(frames), kSoundSampleRate,
                                                    kSoundChannelCount);
  // Each step runs only if the one before it succeeded, so error holds the message of the first
  // that failed. Without --out none of them runs and the file stays unopened.
  if (writing && (!file.open(out, &error) ||
                  !file.reserve(wavFileSize(static_cast<size_t>(frames), kSoundChannelCount), &error) ||
                  !file.write(header.data(), header.size(), &error))) {
    return line.runtimeError(error);
  }

  if (!createHeadlessGlContext(64, 36, &error)) {
    if (writing) file.abandon();
    return line.runtimeError("no headless OpenGL: " + error);
  }
  // The renderer has no parameters for these two, so they go into the global settings before it is
  // set up.
  setSoundBlockSide(runSettings, *side);
  runSettings.mute = mute ? 1 : 0;

  setUpSoundRenderer();
  // Rounds up to whole blocks, as the renderer draws nothing smaller. At side 512 the song needs
  // (4410000 + 262143) / 262144 = 17 blocks, and the frames of the last one beyond 4410000 are
  // drawn but left out of the file.
  const int32_t blocks = (frames + shape.frames - 1) / shape.frames;
  ProgressLine progress("soundtrack", blocks, "blocks");
  int32_t done = 0;
  // A stop request is noticed between draws, so it waits for at most the current batch. The last
  // batch is cut to the blocks that remain, which keeps done from passing blocks.
  while (done < blocks && !stopRequested()) {
    const int32_t count = std::min(soundBlocksPerDraw(), blocks - done);
    renderSoundBlocks(firstBlock + done, count);
    done += count;
    progress.update(done);
  }
  progress.finish(done == blocks);
  // The written (and compared) words: from the first rendered block's first frame on.
  const size_t firstFrame = static_cast<size_t>(shape.firstFrameOf(firstBlock));
  // Blocks keep their place in the sample buffer even when only a span is drawn, so the span
  // starts at its own frame offset, times the channels, and not at the buffer's start.
  const int16_t* const rendered = sampleBuffer() + firstFrame * kSoundChannelCount;
  // Handlers stay in place while the file is written, so that a stop then still removes it.
  const bool written = done == blocks && (!writing || writeWavSamples(file, rendered, words, &error));
  // Tested after the writing and before the commit, so a request that arrived during either the
  // synthesis or the writing still discards the file. It also comes before the error path, because
  // an interrupted run leaves written false with no error text.
  if (stopRequested()) {
    if (writing) {
      file.abandon();
      std::fprintf(stderr, "ombrevalisse-render soundtrack: stopped; %s was not written\n", out.c_str());
    } else {
      std::fprintf(stderr, "ombrevalisse-render soundtrack: stopped; nothing was compared\n");
    }
    return stopExitCode();
  }
  // Without --out there is nothing to commit and a finished render counts as success. Past the
  // stop check all blocks are done, so a false value here means that writing or committing failed
  // and filled in error.
  const bool committed = written && (!writing || file.commit(&error));
  if (!committed) return line.runtimeError(error);
  if (writing) {
    std::fprintf(stderr, "soundtrack: %d frames (%.2f s) written to %s\n", frames,
                 static_cast<double>(frames) / kSoundSampleRate, out.c_str());
  }
  // The fingerprint of every word of the sample buffer (all its blocks, whatever was written),
  // for comparing two renders of one block size; of the span's words alone when only they were
  // rendered.
  if (span) {
    std::printf("sha256 %s of blocks %d to %d: %d frames from frame %zu, as 16-bit words\n",
                pcmSha256Hex(rendered, words).c_str(), span->first, span->last, frames, firstFrame);
  } else {
    std::printf("sha256 %s of the sample buffer: all %d frames of its %d blocks of %d, as 16-bit words\n",
                pcmSha256Hex(sampleBuffer(), static_cast<size_t>(soundTotalFrames()) * kSoundChannelCount).c_str(),
                soundTotalFrames(), soundBlockCount(), shape.frames);
  }
  if (compare.empty()) return 0;
  const PcmDifference difference = comparePcm(rendered, reference.samples.data(), words);
  const bool within = withinSoundTolerance(difference);
  std::printf("compare %s: %s: %s\n", compare.c_str(), describePcmDifference(difference).c_str(),
              within ? "within tolerance" : "BEYOND tolerance");
  if (difference.largest > 0) {
    // largestAt is a word index within the compared stretch, while the printed frame counts from
    // the start of the buffer. Index 7 is frame 7 / 2 = 3 of the stretch, and the remainder 1
    // makes it the right channel.
    const size_t frame = firstFrame + difference.largestAt / kSoundChannelCount;
    std::printf("largest difference first at frame %zu (%.5f s), %s channel\n", frame,
                static_cast<double>(frame) / kSoundSampleRate,
                difference.largestAt % kSoundChannelCount == 0 ? "left" : "right");
  }
  // By now the WAV file is already committed, so a render beyond the tolerance still leaves its
  // file behind.
  return within ? 0 : kBeyondToleranceExitCode;
}
