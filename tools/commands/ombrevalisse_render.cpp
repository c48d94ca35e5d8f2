// ombrevalisse-render: draws frames, the glyph sheet, the soundtrack and video captures of
// the production headless.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/command_line/command_line.h"
#include "tools/commands/frame_command.h"
#include "tools/commands/glyph_sheet_command.h"
#include "tools/commands/soundtrack_command.h"
#include "tools/commands/video_command.h"

namespace {

const char* const kUsage =
    "usage: ombrevalisse-render COMMAND [OPTIONS]\n"
    "       ombrevalisse-render COMMAND --help    (the options of one command)\n"
    "       ombrevalisse-render --version\n"
    "commands:\n"
    "  frame        draw the frame of one time into a PNG\n"
    "  video        capture a stretch of the production, picture and sound, into a video file\n"
    "               (.mp4 or .mkv) or a numbered PNG sequence\n"
    "  soundtrack   render the soundtrack into a WAV file\n"
    "  glyph-sheet  draw every string of the text data at a chosen size into a PNG\n";

// One row of the dispatch table: the word typed on the command line and the function that runs it.
// A new command needs a row in kCommands and a line in kUsage.
struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
};

const Command kCommands[] = {
    {"frame", runFrameCommand},
    {"video", runVideoCommand},
    {"soundtrack", runSoundtrackCommand},
    {"glyph-sheet", runGlyphSheetCommand},
};

// Prints the problem and the whole usage text on standard error and returns 2, so callers can
// return its result directly.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "ombrevalisse-render: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usageError("a command is required");
  const std::string word = argv[1];
  if (word == "-h" || word == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Only --version refuses further arguments; the help words above ignore whatever follows them.
  if (word == "--version") {
    if (argc > 2) return usageError(std::string("unexpected argument \"") + argv[2] + "\"");
    std::printf("ombrevalisse-render %s\n", toolVersion());
    return 0;
  }
  // The program's name is dropped, so the command sees its own word as argv[0] and its options
  // from argv[1] on.
  for (const Command& command : kCommands) {
    if (word == command.name) return command.run(argc - 1, argv + 1);
  }
  // The value is cut from an unknown option: "--size=3" is reported as "--size". An empty word is
  // fine here, since word[0] of an empty std::string is the null character, and it ends up as an
  // unknown command.
  if (word[0] == '-') return usageError("unknown option " + word.substr(0, word.find('=')));
  return usageError("unknown command \"" + word + "\"");
}
