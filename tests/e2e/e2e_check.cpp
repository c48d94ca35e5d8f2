// Checks for the end-to-end runs of the Linux build and of the Windows build under Wine:
// what the screen showed and what the audio server recorded are compared with the same
// pictures and the same sound drawn here on headless GL by the platform-free core; and the
// one window request xdotool cannot make.
//
//   e2e_check close-window --window ID
//   e2e_check soundtrack --from T --seconds N --out FILE.s16
//   e2e_check onset --recording FILE.s16 --match exact|correlated
//   e2e_check compare-sound --recording FILE.s16 --reference FILE.s16 --match exact|correlated
//             [--pause S]
//   e2e_check sound-edges --recording FILE.s16 [--limit DBFS]
//   e2e_check compare-seeks --recording FILE.s16 --reference FILE.s16 --start T --events E,...
//   e2e_check grab-screen --out FILE.rgb
//   e2e_check sync-offset --recording FILE.s16 --reference FILE.s16 --start T
//             --recording-clock FILE --shots WALL:FRAME_TIME,... [--limit S]
//   e2e_check match-loading --image FILE.rgb --size WxH [--shown-as WxH] [--up-to P]
//             [--tolerance D] [--control T]
//   e2e_check match-frame --image FILE.rgb --size WxH [--shown-as WxH] [--fsaa N] --around T
//             [--span S] [--step S] [--refine yes] [--tolerance D] [--control T]
//   e2e_check count-tones --image FILE.rgb --size WxH --box X,Y,W,H
//   e2e_check box-colour --image FILE.rgb --size WxH --box X,Y,W,H
//
// Sound files are raw interleaved signed 16-bit little-endian stereo at 44100 Hz; images are
// raw 8-bit RGB, top row first. Every check prints what it measured and exits 0 when the
// measurement passes, 1 when it does not, 2 on a usage or set-up error.
//
// Two ways of matching sound: "exact" for a device that plays the buffer's words unchanged
// into a null sink whose monitor records exact zeros while nothing plays (pieces are found
// sample for sample, lost pieces are tolerated, the pause is found by itself); "correlated"
// for a device that may resample or mix (pieces are found by normalized correlation, loudness
// above a noise floor counts as sound, the pause length comes from --pause).

#include <string>

#include "tests/e2e/check/check_commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const Options& options);
};

constexpr Command kCommands[] = {
    {"close-window", closeWindowCommand},   {"soundtrack", soundtrackCommand},
    {"onset", onsetCommand},                {"compare-sound", compareSoundCommand},
    {"match-loading", matchLoadingCommand}, {"match-frame", matchFrameCommand},
    {"count-tones", countTonesCommand},     {"box-colour", boxColourCommand},
    {"compare-seeks", compareSeeksCommand}, {"grab-screen", grabScreenCommand},
    {"sync-offset", syncOffsetCommand},     {"sound-edges", soundEdgesCommand},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: e2e_check COMMAND [--option value]...");
  const std::string name = argv[1];
  const Options options = parseOptions(argc, argv);
  for (const Command& command : kCommands) {
    if (name == command.name) return command.run(options);
  }
  return fail("unknown command " + name);
}
