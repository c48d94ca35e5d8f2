// Checks for the end-to-end runs of the Linux build: what the screen showed and what the
// audio server recorded are compared with the same pictures and the same sound drawn here
// on headless GL by the platform-free core; and the one window request xdotool cannot make.
//
//   linux_e2e_check close-window --window ID
//   linux_e2e_check soundtrack --from T --seconds N --out FILE.s16
//   linux_e2e_check onset --recording FILE.s16
//   linux_e2e_check compare-sound --recording FILE.s16 --reference FILE.s16 [--pause S]
//   linux_e2e_check match-loading --image FILE.rgb --size WxH
//   linux_e2e_check match-frame --image FILE.rgb --size WxH --fsaa N --around T --span S
//
// Sound files are raw interleaved signed 16-bit little-endian stereo at 44100 Hz; images are
// raw 8-bit RGB, top row first. Every check prints what it measured and exits 0 when the
// measurement passes, 1 when it does not, 2 on a usage or set-up error.
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/playback.h"
#include "audio/sound_renderer.h"
#include "host/run_settings.h"
#include "render/frame_pipeline.h"
#include "render/gl_api.h"
#include "render/shader_registry.h"
#include "tools/headless_gl_context.h"
#include "tools/headless_pipeline.h"

namespace {

constexpr int kRate = 44100;

using Options = std::map<std::string, std::string>;

int usageError(const std::string& message) {
  std::fprintf(stderr, "linux_e2e_check: %s\n", message.c_str());
  return 2;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

std::optional<double> number(const Options& options, const std::string& name) {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(found->second.c_str(), &end);
  if (end == found->second.c_str() || *end != '\0') return std::nullopt;
  return value;
}

std::string text(const Options& options, const std::string& name) {
  const auto found = options.find(name);
  return found == options.end() ? std::string() : found->second;
}

bool parseSize(const std::string& size, int* w, int* h) {
  return std::sscanf(size.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stereo frames as (left + right) / 2, one value per frame.
std::vector<float> readMono(const std::string& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  std::vector<float> mono(bytes.size() / 4);
  for (size_t i = 0; i < mono.size(); ++i) {
    const auto word = [&](size_t k) {
      return static_cast<int16_t>(bytes[k] | (bytes[k + 1] << 8));
    };
    mono[i] = 0.5f * (static_cast<float>(word(4 * i)) + static_cast<float>(word(4 * i + 2)));
  }
  return mono;
}

// ---- Window ------------------------------------------------------------------------------

// Asks a window to close, as a window manager's close button does.
int closeWindowCommand(const Options& options) {
  const std::string id = text(options, "--window");
  if (id.empty()) return usageError("close-window needs --window ID");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return usageError("no X display");
  const Window window = static_cast<Window>(std::strtoul(id.c_str(), nullptr, 0));
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  std::printf("close request sent to window %s\n", id.c_str());
  return sent != 0 ? 0 : 1;
}

// ---- Sound -------------------------------------------------------------------------------

// Renders the soundtrack frames [trunc(44100 * from), + seconds * 44100) with small blocks,
// drawing only the blocks that hold them.
int soundtrackCommand(const Options& options) {
  const auto from = number(options, "--from");
  const auto seconds = number(options, "--seconds");
  const std::string out = text(options, "--out");
  if (!from || !seconds || *seconds <= 0 || out.empty()) {
    return usageError("soundtrack needs --from T --seconds N --out FILE");
  }
  std::string error;
  if (!createHeadlessGlContext(64, 64, &error)) return usageError("no headless GL: " + error);
  runSettings.soundTextureSize = 128.0f;
  runSettings.samplesPerBlock = 16384;
  runSettings.mute = 0;
  setUpSoundRenderer();
  const int32_t total = soundTotalFrames();
  const int32_t first = clampedStartFrame(*from, total);
  const int32_t count =
      std::min(static_cast<int32_t>(*seconds * kRate), total - first);
  const int32_t lastBlock = (first + count - 1) / runSettings.samplesPerBlock;
  for (int32_t b = first / runSettings.samplesPerBlock; b <= lastBlock; ++b) renderSoundBlock(b);
  std::ofstream file(out, std::ios::binary);
  const int16_t* frames = sampleBuffer() + 2 * static_cast<size_t>(first);
  for (int32_t i = 0; i < 2 * count; ++i) {
    const uint16_t w = static_cast<uint16_t>(frames[i]);
    const char bytes[2] = {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    file.write(bytes, 2);
  }
  std::printf("soundtrack frames %d to %d written to %s\n", first, first + count, out.c_str());
  return file ? 0 : 2;
}

constexpr float kLoud = 100.0f;   // above any noise floor: a sound was played
constexpr float kQuiet = 8.0f;    // at or below: silence

// The first frame louder than kLoud at or after `from`, or -1.
long firstLoud(const std::vector<float>& s, long from) {
  for (long i = std::max(0L, from); i < static_cast<long>(s.size()); ++i) {
    if (std::fabs(s[i]) > kLoud) return i;
  }
  return -1;
}

int onsetCommand(const Options& options) {
  const std::vector<float> recording = readMono(text(options, "--recording"));
  const long onset = firstLoud(recording, 0);
  std::printf("recorded %.2f s, first sound at %.3f s\n",
              static_cast<double>(recording.size()) / kRate,
              onset < 0 ? -1.0 : static_cast<double>(onset) / kRate);
  return onset >= 0 ? 0 : 1;
}

// Normalized correlation of a[ai .. ai + n) with b[bi .. bi + n).
double correlation(const std::vector<float>& a, long ai, const std::vector<float>& b, long bi, long n) {
  if (ai < 0 || bi < 0 || ai + n > static_cast<long>(a.size()) || bi + n > static_cast<long>(b.size())) {
    return -2.0;
  }
  double ab = 0, aa = 0, bb = 0;
  for (long i = 0; i < n; ++i) {
    ab += static_cast<double>(a[ai + i]) * b[bi + i];
    aa += static_cast<double>(a[ai + i]) * a[ai + i];
    bb += static_cast<double>(b[bi + i]) * b[bi + i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -2.0;
}

struct Match {
  long position = -1;
  double correlation = -2.0;
};

// Where in `haystack` (positions lo .. hi) the piece needle[at .. at + n) fits best.
Match bestMatch(const std::vector<float>& needle, long at, long n, const std::vector<float>& haystack,
                long lo, long hi) {
  Match best;
  for (long p = std::max(0L, lo); p <= hi; ++p) {
    const double c = correlation(needle, at, haystack, p, n);
    if (c > best.correlation) best = {p, c};
  }
  return best;
}

// The first silent run of at least `length` frames starting at or after `from`; -1 if none.
long silentRun(const std::vector<float>& s, long from, long length, long* end) {
  long start = -1;
  for (long i = std::max(0L, from); i < static_cast<long>(s.size()); ++i) {
    if (std::fabs(s[i]) <= kQuiet) {
      if (start < 0) start = i;
    } else {
      if (start >= 0 && i - start >= length) {
        *end = i;
        return start;
      }
      start = -1;
    }
  }
  return -1;
}

// The recording holds silence, then the reference from its first frame (nothing of the
// buffer before it); with --pause S, a silent stretch of about S seconds after which the
// sound goes on where it stopped.
int compareSoundCommand(const Options& options) {
  const std::vector<float> recording = readMono(text(options, "--recording"));
  const std::vector<float> reference = readMono(text(options, "--reference"));
  const auto pause = number(options, "--pause");
  const long piece = kRate / 4;
  if (reference.size() < static_cast<size_t>(3 * kRate)) return usageError("reference too short");
  const long onset = firstLoud(recording, 0);
  if (onset < 0) {
    std::printf("the recording is silent\n");
    return 1;
  }
  // Align a piece 1 s into the reference with the recording near its onset.
  const long refAt = kRate;
  const Match start = bestMatch(reference, refAt, piece, recording, onset + refAt - kRate / 2,
                                onset + refAt + kRate / 4);
  const long aligned = start.position - refAt;  // recording frame of reference frame 0
  const long early = firstLoud(recording, std::max(0L, aligned - kRate)) ;
  std::printf("onset %.3f s; reference start aligned at %.3f s, correlation %.4f; first sound %.3f s before it\n",
              static_cast<double>(onset) / kRate, static_cast<double>(aligned) / kRate,
              start.correlation, static_cast<double>(aligned - early) / kRate);
  bool ok = start.correlation > 0.95;
  // Nothing from before the scene's start: the sound begins within 20 ms of the aligned start.
  ok = ok && aligned - early < kRate / 50;

  if (pause) {
    long gapEnd = -1;
    const long gapStart = silentRun(recording, aligned + kRate / 2,
                                    static_cast<long>(*pause * 0.5 * kRate), &gapEnd);
    if (gapStart < 0) {
      std::printf("no pause of about %.1f s in the recording\n", *pause);
      return 1;
    }
    const long playedBefore = gapStart - aligned;  // reference frames heard before the pause
    // Before the pause: still aligned.
    const Match before = bestMatch(reference, playedBefore - piece - kRate / 10, piece, recording,
                                   gapStart - piece - kRate / 10 - kRate / 20,
                                   gapStart - piece - kRate / 10 + kRate / 20);
    // After it: the recording goes on from about where it stopped.
    const long afterAt = gapEnd + kRate / 5;
    const Match after = bestMatch(recording, afterAt, piece, reference,
                                  playedBefore + kRate / 5 - kRate / 2,
                                  playedBefore + kRate / 5 + kRate / 2);
    const double jump =
        static_cast<double>(after.position - (playedBefore + kRate / 5)) / kRate;
    std::printf("pause from %.3f s to %.3f s (%.2f s) after %.3f s of sound; before it correlation "
                "%.4f; after it correlation %.4f, resumed %+.3f s from where it stopped\n",
                static_cast<double>(gapStart) / kRate, static_cast<double>(gapEnd) / kRate,
                static_cast<double>(gapEnd - gapStart) / kRate,
                static_cast<double>(playedBefore) / kRate, before.correlation, after.correlation,
                jump);
    ok = ok && before.correlation > 0.95 && after.correlation > 0.95 && std::fabs(jump) < 0.15;
  }
  return ok ? 0 : 1;
}

// ---- Pictures ----------------------------------------------------------------------------

// Mean absolute difference (0 .. 1) of a top-down RGBA8 image and a top-down RGB8 one.
double meanDifference(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& rgb) {
  double sum = 0;
  const size_t pixels = rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i) {
    for (int k = 0; k < 3; ++k) sum += std::abs(static_cast<int>(rgba[4 * i + k]) - rgb[3 * i + k]);
  }
  return sum / (pixels * 3 * 255.0);
}

bool readScreenshot(const Options& options, int* w, int* h, std::vector<uint8_t>* rgb) {
  if (!parseSize(text(options, "--size"), w, h)) return false;
  *rgb = readBytes(text(options, "--image"));
  return rgb->size() == static_cast<size_t>(*w) * *h * 3;
}

// The screenshot is the loading screen at some progress between 0 and 0.75.
int matchLoadingCommand(const Options& options) {
  int w = 0, h = 0;
  std::vector<uint8_t> shot;
  if (!readScreenshot(options, &w, &h, &shot)) return usageError("match-loading needs --image and --size");
  std::string error;
  if (!createHeadlessGlContext(w, h, &error)) return usageError("no headless GL: " + error);
  resetShaderRegistry();
  ShaderProgram& program = shaderPrograms[kLoadingScreenProgram];
  linkProgram(program, shaderUnits);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  double best = 2.0, bestProgress = -1;
  for (int step = 0; step <= 304; ++step) {
    const float progress = static_cast<float>(step) * 0.0025f;
    glUseProgram(program.handle);
    glUniform2f(uniformLocation(program, "iResolution"), static_cast<float>(w), static_cast<float>(h));
    glUniform1f(uniformLocation(program, "iProgress"), progress);
    drawFullScreenQuad();
    const double d = meanDifference(readWindowPixels(w, h), shot);
    if (d < best) {
      best = d;
      bestProgress = progress;
    }
  }
  std::printf("closest loading screen: progress %.4f, mean difference %.4f\n", bestProgress, best);
  return best < 0.01 ? 0 : 1;
}

// The screenshot is the production's frame at some time within --span of --around.
int matchFrameCommand(const Options& options) {
  int w = 0, h = 0;
  std::vector<uint8_t> shot;
  const auto fsaa = number(options, "--fsaa");
  const auto around = number(options, "--around");
  const auto span = number(options, "--span");
  if (!readScreenshot(options, &w, &h, &shot) || !fsaa || !around || !span) {
    return usageError("match-frame needs --image, --size, --fsaa, --around and --span");
  }
  std::string error;
  if (!prepareHeadlessPipeline(w, h, static_cast<int>(*fsaa), &error)) {
    return usageError("no headless GL: " + error);
  }
  double best = 2.0, bestTime = -1;
  const auto tryTime = [&](double t) {
    if (t < 0 || t > 100.0) return;
    setFrameTime(t);
    drawFrame();
    const double d = meanDifference(readWindowPixels(w, h), shot);
    if (d < best) {
      best = d;
      bestTime = t;
    }
  };
  // Coarse steps over the span, then fine ones around the closest: parts of the picture
  // change within a few hundredths of a second.
  for (double t = *around - *span; t <= *around + *span + 1e-9; t += 0.05) tryTime(t);
  const double coarse = bestTime;
  for (double t = coarse - 0.05; t <= coarse + 0.05 + 1e-9; t += 0.005) tryTime(t);
  std::printf("closest frame: t = %.2f s, mean difference %.4f\n", bestTime, best);
  return best < 0.03 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usageError("usage: linux_e2e_check COMMAND [--option value]...");
  const std::string command = argv[1];
  const Options options = parseOptions(argc, argv);
  if (command == "close-window") return closeWindowCommand(options);
  if (command == "soundtrack") return soundtrackCommand(options);
  if (command == "onset") return onsetCommand(options);
  if (command == "compare-sound") return compareSoundCommand(options);
  if (command == "match-loading") return matchLoadingCommand(options);
  if (command == "match-frame") return matchFrameCommand(options);
  return usageError("unknown command " + command);
}
