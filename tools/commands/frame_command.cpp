/*
 * Runs the frame command: it checks the option texts, opens the output file, draws one frame
 * headless, encodes it as PNG and commits the file. Usage errors return 2 before the file is
 * opened, runtime failures return 1, and a stop returns the signal's exit code. Once the stop
 * handlers are installed, every way out has to remove them again.
 */
#include "tools/commands/frame_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/run_settings.h"
#include "base/scene_times.h"
#include "render/frame_pipeline.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/option_values.h"
#include "tools/command_line/stop_signals.h"
#include "tools/capture/headless_pipeline.h"
#include "tools/files/atomic_file.h"
#include "tools/files/png_writer.h"

namespace {

const char* const kSynopsis =
    "ombrevalisse-render frame --time T --size WxH [--fsaa N] --out FILE.png";

}  // namespace

int runFrameCommand(int argc, char** argv) {
  CommandLine line("frame", kSynopsis, "Draws the whole frame of one time headless into a PNG.");
  // fsaaText starts as the default, so leaving out --fsaa sends that default through the same
  // check as a typed value; kDefaultFsaaSamples has to be one of the accepted counts.
  std::string timeText, sizeText, fsaaText = std::to_string(kDefaultFsaaSamples), out;
  line.addValue("--time", &timeText, "T", "the clock value in seconds, 0 to 100");
  line.addValue("--size", &sizeText, "WxH", "the frame size in pixels, each side 1 to 8192");
  line.addValue("--fsaa", &fsaaText, "N", "resolve samples: 1, 4, 9, 16, 25 or 36 (default " + fsaaText + ")");
  line.addValue("--out", &out, "FILE.png", "the PNG file to write");
  // parse() has already printed the help or the error, so its code is returned as it is.
  if (const auto code = line.parse(argc, argv, {"--time", "--size", "--out"})) return *code;

  const auto time = parseNumber(timeText);
  // parseNumber refuses "nan", which would otherwise pass both range comparisons.
  if (!time || *time < 0.0 || *time > kEndTime) return line.usageError("--time needs a number from 0 to 100");
  const auto size = parseFrameSize(sizeText);
  if (!size) return line.usageError("--size needs WxH, each side from 1 to 8192, for example 320x180");
  const auto fsaa = parseInteger(fsaaText);
  if (!fsaa || !isResolveSampleCount(*fsaa)) return line.usageError("--fsaa needs 1, 4, 9, 16, 25 or 36");

  if (const auto problem = outNameProblem(out, ".png")) return line.usageError(*problem);

  // The place is checked before the frame is drawn (a large one takes minutes); from here
  // on a stop request removes the file begun instead of ending the process.
  installStopSignalHandlers();
  std::string error;
  AtomicFile file;
  if (!file.open(out, &error)) {
    removeStopSignalHandlers();
    return line.runtimeError(error);
  }
  if (!prepareHeadlessPipeline(size->width, size->height, *fsaa, &error)) {
    file.abandon();
    removeStopSignalHandlers();
    return line.runtimeError("no headless OpenGL: " + error);
  }
  setFrameTime(*time);
  drawFrame();
  const std::vector<uint8_t> pixels = readWindowPixels(size->width, size->height);
  const std::vector<uint8_t> png = encodePng(size->width, size->height, pixels.data());
  // This is the only poll: a signal during drawing or encoding takes effect here, and one that
  // arrives later no longer prevents the write.
  if (stopRequested()) {
    file.abandon();
    std::fprintf(stderr, "ombrevalisse-render frame: stopped; %s was not written\n", out.c_str());
    const int code = stopExitCode();
    removeStopSignalHandlers();
    return code;
  }
  // The commit runs only if the write succeeded, and `error` is passed to both for the message
  // below. The handlers stay in place until both are over, so SIGINT or SIGTERM cannot end the
  // process between them.
  const bool written = file.write(png.data(), png.size(), &error) && file.commit(&error);
  removeStopSignalHandlers();
  return written ? 0 : line.runtimeError(error);
}
