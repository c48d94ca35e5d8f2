// ombrevalisse-render: draws frames, the glyph sheet and the soundtrack of the production headless.
#include <cstdio>
#include <string>

#include "tools/frame_command.h"
#include "tools/glyph_sheet_command.h"
#include "tools/soundtrack_command.h"

namespace {

// Answers a missing or unknown subcommand with status 2, the code the frame and soundtrack
// commands also use for bad arguments.
int usage() {
  std::fprintf(stderr,
               "usage: ombrevalisse-render frame --time T --size WxH [--fsaa N] --out FILE.png\n"
               "       ombrevalisse-render soundtrack --block S [--mute] --out FILE.wav\n"
               "       ombrevalisse-render glyph-sheet --text-size S --out FILE.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  // Shifting by one makes the subcommand's name its argv[0], so the command reads its options from
  // index 1 on.
  if (command == "frame") return runFrameCommand(argc - 1, argv + 1);
  if (command == "soundtrack") return runSoundtrackCommand(argc - 1, argv + 1);
  if (command == "glyph-sheet") return runGlyphSheetCommand(argc - 1, argv + 1);
  return usage();
}
