/*
 * Draws one frame of the production at a given time and saves it as a PNG. The arguments are all
 * checked before any OpenGL work starts, so a usage mistake returns 2 quickly, and a failure to
 * get a context or write the file returns 1. After that the order is fixed: prepare the pipeline,
 * set the time, draw, read the pixels back, write them.
 */
#include "tools/frame_command.h"

#include <cstdio>
#include <string>

#include "render/frame_pipeline.h"
#include "render/scene_timeline.h"
#include "tools/command_line.h"
#include "tools/headless_pipeline.h"
#include "tools/png_writer.h"

namespace {

int usage(const char* problem) {
  std::fprintf(stderr,
               "ombrevalisse-render frame: %s\n"
               "usage: ombrevalisse-render frame --time T --size WxH [--fsaa N] --out FILE.png\n"
               "  T in seconds, 0 to 100; N one of 1, 4, 9, 16, 25, 36 (default 36)\n",
               problem);
  return 2;
}

// Accepts the squares of 1 to 6; the usage text and the --fsaa message list the same values and
// must follow a change here.
bool isResolveSampleCount(int n) {
  for (int k = 1; k <= 6; ++k) {
    if (n == k * k) return true;
  }
  return false;
}

}  // namespace

int runFrameCommand(int argc, char** argv) {
  std::optional<double> time;
  std::optional<FrameSize> size;
  int fsaa = 36;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option here takes a value, so this test can come before the name is looked at. An
    // unknown option in last place is therefore reported as a missing value.
    if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--time") {
      time = parseNumber(value);
      // The message and the usage text spell out 100 themselves, so they need editing if kEndTime
      // changes.
      if (!time || *time < 0.0 || *time > kEndTime) return usage("--time needs a number from 0 to 100");
    } else if (arg == "--size") {
      size = parseFrameSize(value);
      if (!size) return usage("--size needs WxH, for example 320x180");
    } else if (arg == "--fsaa") {
      const auto n = parseInteger(value);
      if (!n || !isResolveSampleCount(*n)) return usage("--fsaa needs 1, 4, 9, 16, 25 or 36");
      fsaa = *n;
    } else if (arg == "--out") {
      out = value;
    } else {
      return usage(("unknown option " + arg).c_str());
    }
  }
  if (!time || !size || out.empty()) return usage("--time, --size and --out are required");

  std::string error;
  if (!prepareHeadlessPipeline(size->width, size->height, fsaa, &error)) {
    std::fprintf(stderr, "ombrevalisse-render frame: no headless OpenGL: %s\n", error.c_str());
    return 1;
  }
  setFrameTime(*time);
  drawFrame();
  // The same size serves the pipeline, the read-back and the PNG; writePng steps through the
  // pixels by it and expects the top row first.
  if (!writePng(out, size->width, size->height, readWindowPixels(size->width, size->height), &error)) {
    std::fprintf(stderr, "ombrevalisse-render frame: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
