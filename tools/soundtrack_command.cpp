/*
 * Renders the whole soundtrack block by block on a headless OpenGL context, writes it as a WAV
 * file and prints its SHA-256. Arguments are checked first, and mistakes return 2 before a context
 * is made. The context must exist before the sound renderer is set up, and all blocks must be
 * rendered before the sample buffer is written and hashed.
 */
#include "tools/soundtrack_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "audio/sound_renderer.h"
#include "base/run_settings.h"
#include "tools/command_line.h"
#include "tools/headless_gl_context.h"
#include "tools/pcm_digest.h"
#include "tools/wav_writer.h"

namespace {

int usage(const char* problem) {
  std::fprintf(stderr,
               "ombrevalisse-render soundtrack: %s\n"
               "usage: ombrevalisse-render soundtrack --block S [--mute] --out FILE.wav\n"
               "  S, the side of the square sound block: 128, 256, 512 or 1024\n",
               problem);
  return 2;
}

// The usage text and the --block message repeat these sizes, so the three change together.
bool isBlockSide(int side) { return side == 128 || side == 256 || side == 512 || side == 1024; }

}  // namespace

int runSoundtrackCommand(int argc, char** argv) {
  std::optional<int> side;
  bool mute = false;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The one option without a value, so it is handled before the test for a missing one.
    if (arg == "--mute") {
      mute = true;
      continue;
    }
    // Checking the name first means an unknown option is reported as such even when it comes last.
    if (arg != "--block" && arg != "--out") return usage(("unknown option " + arg).c_str());
    if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--block") {
      side = parseInteger(value);
      if (!side || !isBlockSide(*side)) return usage("--block needs 128, 256, 512 or 1024");
    } else {
      out = value;
    }
  }
  if (!side || out.empty()) return usage("--block and --out are required");

  std::string error;
  if (!createHeadlessGlContext(64, 36, &error)) {
    std::fprintf(stderr, "ombrevalisse-render soundtrack: no headless OpenGL: %s\n", error.c_str());
    return 1;
  }
  // Set before the renderer, so that its setup, the block count and the rendering all run under
  // the requested settings.
  setSoundBlockSide(runSettings, *side);
  runSettings.mute = mute ? 1 : 0;

  setUpSoundRenderer();
  const int blocks = soundBlockCount();
  for (int b = 0; b < blocks; ++b) {
    renderSoundBlock(b);
    // The carriage return redraws one progress line. It goes to stderr, which leaves standard
    // output with the digest line alone.
    std::fprintf(stderr, "\rsoundtrack: block %d of %d", b + 1, blocks);
    std::fflush(stderr);
  }
  std::fprintf(stderr, "\n");

  // writeWav takes frames and multiplies by the channel count itself; pcmSha256Hex below takes
  // single words, so there the caller multiplies.
  if (!writeWav(out, sampleBuffer(), static_cast<size_t>(soundTotalFrames()), kSoundSampleRate,
                kSoundChannelCount, &error)) {
    std::fprintf(stderr, "ombrevalisse-render soundtrack: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "soundtrack: %d frames written to %s\n", soundTotalFrames(), out.c_str());
  // The hash covers the samples in memory and not the WAV header, so it differs from a checksum of
  // the file.
  std::printf("sha256 %s\n",
              pcmSha256Hex(sampleBuffer(), static_cast<size_t>(soundTotalFrames()) * kSoundChannelCount).c_str());
  return 0;
}
