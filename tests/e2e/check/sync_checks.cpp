// The sync checks: screenshots taken at exactly known moments, and the offset between the
// frame they show and the sound the audio server recorded at those moments.
//
//   e2e_check grab-screen --out PREFIX [--count N]
//     Takes the root window N times as fast as it can and keeps each picture that differs
//     from the one before as PREFIXk.rgb; prints "FILE BEFORE AT WIDTH HEIGHT" for each:
//     the real times (seconds, midway through each capture) of the grab before, which did
//     not show it yet, and of the first grab that did. The main loop reads the clock right
//     after it has shown a frame, so a frame's clock was read when the frame before it
//     arrived on the screen.
//   e2e_check sync-offset --recording FILE.s16 --reference FILE.s16 --start T
//             [--reference-from R] --recording-clock FILE --shots WALL:FRAME_TIME,... [--limit S]
//     The recording clock holds lines "WALL BYTES": the recording's size at real times;
//     the earliest WALL - BYTES / 176400 of the readings within a second of a moment is the
//     real time of the recording's first frame as seen then. The recorded sound is aligned
//     with the reference (the soundtrack from R s, 0 unless given, as `soundtrack --from R`
//     writes it) where it starts, at T s; each shot's
//     frame time is compared with the soundtrack time heard at the shot's WALL (the moment
//     the frame's clock was read). Prints each offset (picture minus sound) and their
//     median; passes when the median lies within --limit (0.02 unless given).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/check/check_commands.h"
#include "tests/e2e/check/check_common.h"
#include "tests/e2e/check/sound_correlated_match.h"

namespace {

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int grabScreenCommand(const Options& options) {
  const auto out = option(options, "--out");
  const auto count = numberOption(options, "--count", 1);
  if (!out || !count || *count < 1) return fail("grab-screen needs --out PREFIX [--count N]");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail("no X display");
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  const int w = attributes.width, h = attributes.height;
  std::vector<char> previous;
  double previousWall = 0;
  int saved = 0;
  for (int i = 0; i < static_cast<int>(*count); ++i) {
    const double before = wallSeconds();
    XImage* image = XGetImage(display, root, 0, 0, w, h, AllPlanes, ZPixmap);
    const double wall = 0.5 * (before + wallSeconds());
    if (image == nullptr) return fail("the screen could not be read");
    const size_t bytes = static_cast<size_t>(image->bytes_per_line) * h;
    // Only a picture that differs from the one before is kept: it reached the screen
    // between the two grabs.
    if (previous.size() != bytes || std::memcmp(previous.data(), image->data, bytes) != 0) {
      const std::string path = *out + std::to_string(saved) + ".rgb";
      std::ofstream file(path, std::ios::binary);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const unsigned long pixel = XGetPixel(image, x, y);
          file.put(static_cast<char>((pixel >> 16) & 0xFF));
          file.put(static_cast<char>((pixel >> 8) & 0xFF));
          file.put(static_cast<char>(pixel & 0xFF));
        }
      }
      previous.assign(image->data, image->data + bytes);
      std::printf("%s %.4f %.4f %d %d\n", path.c_str(), i == 0 ? wall : previousWall, wall, w, h);
      ++saved;
    }
    previousWall = wall;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return 0;
}

int syncOffsetCommand(const Options& options) {
  const auto recordingPath = option(options, "--recording");
  const auto referencePath = option(options, "--reference");
  const auto clockPath = option(options, "--recording-clock");
  const auto start = numberOption(options, "--start");
  const auto referenceFrom = numberOption(options, "--reference-from", 0.0);
  const auto limit = numberOption(options, "--limit", 0.02);
  const std::string shotsText = option(options, "--shots").value_or("");
  if (!recordingPath || !referencePath || !clockPath || !start || !limit || shotsText.empty()) {
    return fail("sync-offset needs --recording, --reference, --start, --recording-clock and --shots");
  }
  if (!referenceFrom || *referenceFrom < 0 || *referenceFrom > *start) {
    return fail("sync-offset: --reference-from takes a time from 0 to the --start time");
  }
  // The recording clock: the real time of the recording's first frame, as the readings
  // near each moment give it (a recorder starved of time loses pieces, which moves it).
  std::ifstream clock(*clockPath);
  std::vector<std::pair<double, double>> readings;  // wall, wall - recorded seconds
  double wall = 0, bytes = 0;
  while (clock >> wall >> bytes) {
    if (bytes > 0) readings.emplace_back(wall, wall - bytes / (4.0 * kRate));
  }
  if (readings.empty()) return fail("the recording clock holds no growing recording");
  const int clockLines = static_cast<int>(readings.size());
  auto firstFrameWallNear = [&](double moment) {
    double earliest = 1e300;
    for (const auto& [at, start] : readings) {
      if (std::fabs(at - moment) <= 1.0) earliest = std::min(earliest, start);
    }
    return earliest;
  };

  const std::vector<float> recording = toMono(readSamples(*recordingPath));
  const std::vector<float> reference = toMono(readSamples(*referencePath));
  const long onset = firstLoud(recording, 0);
  if (onset < 0) {
    std::printf("sync-offset: the recording is silent\n");
    return 1;
  }
  // The recording frame at which the reference's start time was heard: a piece half a
  // second into the sound, found to the frame. The reference's frame 0 is soundtrack frame
  // trunc(44100 R), as the soundtrack command starts it.
  const long piece = kRate / 4;
  const long startFrame = static_cast<long>(*start * kRate) - static_cast<long>(*referenceFrom * kRate);
  if (static_cast<long>(reference.size()) < startFrame + kRate * 3 / 4 + piece) {
    std::printf("sync-offset: the reference ends before the start time's first second\n");
    return 1;
  }
  const long at = onset + kRate / 2;
  long best = -1;
  double bestCorrelation = -2;
  for (long r = startFrame + kRate / 4; r <= startFrame + kRate * 3 / 4; ++r) {
    const double c = correlation(recording, at, reference, r, piece);
    if (c > bestCorrelation) bestCorrelation = c, best = r;
  }
  const long aligned = at - (best - startFrame);  // recording frame of the start time
  std::printf("sync-offset: %d clock readings; the start time %.3f s was heard %.4f s into the recording "
              "(correlation %.4f)\n",
              clockLines, *start, static_cast<double>(aligned) / kRate, bestCorrelation);
  if (bestCorrelation < 0.95) return 1;

  std::vector<double> offsets;
  std::stringstream shots(shotsText);
  std::string shot;
  while (std::getline(shots, shot, ',')) {
    const size_t colon = shot.find(':');
    if (colon == std::string::npos) return fail("a shot is WALL:FRAME_TIME, not " + shot);
    const double shotWall = std::stod(shot.substr(0, colon));
    const double frameTime = std::stod(shot.substr(colon + 1));
    const double firstFrameWall = firstFrameWallNear(shotWall);
    if (firstFrameWall > 1e299) return fail("no recording clock reading near a shot");
    const double heardFrame = (shotWall - firstFrameWall) * kRate;
    const double soundTime = *start + (heardFrame - aligned) / kRate;
    offsets.push_back(frameTime - soundTime);
    std::printf("sync-offset: at %.3f the screen showed %.3f s, the sound was at %.3f s: %+.1f ms\n", shotWall,
                frameTime, soundTime, 1000.0 * offsets.back());
  }
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::printf("sync-offset: median %+.1f ms (picture minus sound) over %zu shots\n", 1000.0 * median,
              sorted.size());
  return std::fabs(median) <= *limit ? 0 : 1;
}
