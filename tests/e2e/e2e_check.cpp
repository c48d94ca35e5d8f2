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
//   e2e_check match-loading --image FILE.rgb --size WxH [--up-to P] [--tolerance D]
//             [--control T]
//   e2e_check match-frame --image FILE.rgb --size WxH [--fsaa N] --around T [--span S]
//             [--step S] [--tolerance D] [--control T]
//   e2e_check count-tones --image FILE.rgb --size WxH --box X,Y,W,H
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
#include "base/run_settings.h"
#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "render/frame_pipeline.h"
#include "render/shader_registry.h"
#include "tools/command_line.h"
#include "tools/headless_gl_context.h"
#include "tools/headless_pipeline.h"

namespace {

constexpr int kRate = 44100;

using Options = std::map<std::string, std::string>;

int fail(const std::string& message) {
  std::fprintf(stderr, "e2e_check: %s\n", message.c_str());
  return 2;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

std::optional<std::string> option(const Options& options, const std::string& name) {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

// The option as a number; `fallback` when it is absent, nothing when it is not a number.
std::optional<double> numberOption(const Options& options, const std::string& name,
                                   std::optional<double> fallback = std::nullopt) {
  const auto value = option(options, name);
  return value ? parseNumber(*value) : fallback;
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Interleaved samples, left and right.
std::vector<int16_t> readSamples(const std::string& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

// Stereo frames as (left + right) / 2, one value per frame.
std::vector<float> toMono(const std::vector<int16_t>& samples) {
  std::vector<float> mono(samples.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    mono[i] = 0.5f * (static_cast<float>(samples[2 * i]) + static_cast<float>(samples[2 * i + 1]));
  }
  return mono;
}

enum class SoundMatch { kExact, kCorrelated };

std::optional<SoundMatch> soundMatch(const Options& options) {
  const std::string match = option(options, "--match").value_or("");
  if (match == "exact") return SoundMatch::kExact;
  if (match == "correlated") return SoundMatch::kCorrelated;
  return std::nullopt;
}

// ---- Window ------------------------------------------------------------------------------

// Asks a window to close, as a window manager's close button does.
int closeWindowCommand(const Options& options) {
  const std::string id = option(options, "--window").value_or("");
  if (id.empty()) return fail("close-window needs --window ID");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return fail("no X display");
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

// ---- Sound: the reference ------------------------------------------------------------------

// Renders the soundtrack frames [trunc(44100 * from), + seconds * 44100) with small blocks,
// drawing only the blocks that hold them.
int soundtrackCommand(const Options& options) {
  const auto from = numberOption(options, "--from");
  const auto seconds = numberOption(options, "--seconds");
  const auto out = option(options, "--out");
  if (!from || !seconds || !out || out->empty() || *from < 0 || *seconds <= 0) {
    return fail("soundtrack needs --from T --seconds N --out FILE");
  }
  std::string error;
  if (!createHeadlessGlContext(64, 64, &error)) return fail("no headless GL: " + error);
  runSettings.soundTextureSize = 128.0f;
  runSettings.samplesPerBlock = 128 * 128;
  runSettings.mute = 0;
  setUpSoundRenderer();
  const int32_t total = soundTotalFrames();
  const int32_t first = clampedStartFrame(*from, total);
  const int32_t count = std::min(static_cast<int32_t>(*seconds * kRate), total - first);
  const int32_t lastBlock = (first + count - 1) / runSettings.samplesPerBlock;
  for (int32_t b = first / runSettings.samplesPerBlock; b <= lastBlock; ++b) renderSoundBlock(b);
  std::ofstream file(*out, std::ios::binary);
  const int16_t* frames = sampleBuffer() + 2 * static_cast<size_t>(first);
  for (int32_t i = 0; i < 2 * count; ++i) {
    const uint16_t w = static_cast<uint16_t>(frames[i]);
    file.put(static_cast<char>(w & 0xFF));
    file.put(static_cast<char>(w >> 8));
  }
  std::printf("soundtrack frames %d to %d written to %s\n", first, first + count, out->c_str());
  return file ? 0 : 2;
}

// ---- Sound: exact matching -----------------------------------------------------------------

// First frame at or after `from` whose left or right sample is not zero; -1 if none.
int64_t firstSoundingFrame(const std::vector<int16_t>& s, int64_t from) {
  for (int64_t f = std::max<int64_t>(from, 0); 2 * f + 1 < static_cast<int64_t>(s.size()); ++f) {
    if (s[2 * f] != 0 || s[2 * f + 1] != 0) return f;
  }
  return -1;
}

// First frame at or after `from` that begins `length` frames of exact zeros; -1 if none.
int64_t firstSilence(const std::vector<int16_t>& s, int64_t from, int64_t length) {
  const int64_t frames = static_cast<int64_t>(s.size()) / 2;
  int64_t runStart = -1;
  for (int64_t f = std::max<int64_t>(from, 0); f < frames; ++f) {
    const bool zero = s[2 * f] == 0 && s[2 * f + 1] == 0;
    if (!zero) {
      runStart = -1;
    } else {
      if (runStart < 0) runStart = f;
      if (f - runStart + 1 >= length) return runStart;
    }
  }
  return -1;
}

// Where each short piece of the recording lies in the reference. A piece is found by its
// first frames and confirmed by all of its samples. A recording client that the machine
// starves of time loses pieces (the server drops what it could not deliver); those show as
// jumps forward, not as other sound.
struct PieceMatch {
  int64_t recordingFrame;
  int64_t referenceFrame;  // -1: the piece is not in the reference
};

constexpr int64_t kPieceFrames = kRate / 20;  // 50 ms

uint64_t frameKey(const std::vector<int16_t>& s, int64_t frame) {
  uint64_t key = 1469598103934665603ull;
  for (int i = 0; i < 8; ++i) key = (key ^ static_cast<uint16_t>(s[2 * frame + i])) * 1099511628211ull;
  return key;
}

bool piecesEqual(const std::vector<int16_t>& a, int64_t a0, const std::vector<int16_t>& b, int64_t b0) {
  return std::equal(a.begin() + 2 * a0, a.begin() + 2 * (a0 + kPieceFrames), b.begin() + 2 * b0);
}

bool pieceIsSilent(const std::vector<int16_t>& s, int64_t frame) {
  return std::all_of(s.begin() + 2 * frame, s.begin() + 2 * (frame + kPieceFrames), [](int16_t v) { return v == 0; });
}

// The recording holds zeros until playback starts, the soundtrack from the reference's first
// frame on, at least one second of zeros while paused, then the soundtrack again from where it
// stood. Checks that the sounding pieces are the reference, in order, starting at its start,
// and that the sound after the pause goes on where it stopped.
int compareSoundExactly(const std::vector<int16_t>& recording, const std::vector<int16_t>& reference) {
  const int64_t recordingFrames = static_cast<int64_t>(recording.size()) / 2;
  const int64_t referenceFrames = static_cast<int64_t>(reference.size()) / 2;

  std::multimap<uint64_t, int64_t> index;
  for (int64_t f = 0; f + kPieceFrames <= referenceFrames; ++f) index.emplace(frameKey(reference, f), f);

  const int64_t onset = firstSoundingFrame(recording, 0);
  if (onset < 0) {
    std::printf("compare-sound: the recording is silent (%lld frames)\n", static_cast<long long>(recordingFrames));
    return 1;
  }
  const int64_t pause = firstSilence(recording, onset, kRate);
  const int64_t resume = pause < 0 ? -1 : firstSoundingFrame(recording, pause);
  if (pause < 0 || resume < 0) {
    std::printf("compare-sound: no pause of at least 1 s followed by sound in the recording\n");
    return 1;
  }

  // Pieces from the onset, and again from the resume, up to the reference's reach.
  std::vector<PieceMatch> pieces;
  int silentPieces = 0;
  auto matchPieces = [&](int64_t from, int64_t to) {
    for (int64_t f = from; f + kPieceFrames <= std::min(to, recordingFrames); f += kPieceFrames) {
      if (pieceIsSilent(recording, f)) {
        ++silentPieces;
        continue;
      }
      PieceMatch match{f, -1};
      const auto range = index.equal_range(frameKey(recording, f));
      for (auto it = range.first; it != range.second && match.referenceFrame < 0; ++it) {
        if (piecesEqual(recording, f, reference, it->second)) match.referenceFrame = it->second;
      }
      pieces.push_back(match);
    }
  };
  matchPieces(onset, pause);
  const size_t firstPartPieces = pieces.size();
  matchPieces(resume, resume + 5 * kRate);

  int found = 0, jumps = 0, backwards = 0;
  int64_t previous = -1;
  for (const PieceMatch& piece : pieces) {
    if (piece.referenceFrame < 0) continue;
    ++found;
    if (previous >= 0 && piece.referenceFrame < previous) ++backwards;
    if (previous >= 0 && piece.referenceFrame > previous + kPieceFrames) ++jumps;
    previous = piece.referenceFrame;
  }
  const double foundShare = pieces.empty() ? 0.0 : static_cast<double>(found) / pieces.size();
  std::printf("compare-sound: %zu pieces of 50 ms, %d found in the reference (%.1f%%), %d jumps forward "
              "(pieces the recording lost), %d backwards, %d silent\n",
              pieces.size(), found, 100.0 * foundShare, jumps, backwards, silentPieces);

  // Playback starts at the reference's start (the scene's start time): the first sounding
  // frames are the reference's within its first 0.1 s.
  int64_t start = -1;
  if (onset + kPieceFrames <= recordingFrames) {
    const auto range = index.equal_range(frameKey(recording, onset));
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second <= kRate / 10 &&
          std::equal(recording.begin() + 2 * onset, recording.begin() + 2 * (onset + 256),
                     reference.begin() + 2 * it->second)) {
        start = it->second;
        break;
      }
    }
  }
  std::printf("compare-sound: the first sound is reference frame %lld\n", static_cast<long long>(start));

  // Around the pause: the last piece before it and the first after it, each found, lie
  // where one continues the other (the device holds its position while paused).
  const PieceMatch* beforePause = nullptr;
  for (size_t i = firstPartPieces; i-- > 0;) {
    if (pieces[i].referenceFrame >= 0) {
      beforePause = &pieces[i];
      break;
    }
  }
  const PieceMatch* afterPause = nullptr;
  for (size_t i = firstPartPieces; i < pieces.size(); ++i) {
    if (pieces[i].referenceFrame >= 0) {
      afterPause = &pieces[i];
      break;
    }
  }
  if (beforePause == nullptr || afterPause == nullptr) {
    std::printf("compare-sound: no recognised sound before or after the pause\n");
    return 1;
  }
  // Where the sound before the pause reached: its last piece plus what followed it.
  const int64_t stoodAt = beforePause->referenceFrame + (pause - beforePause->recordingFrame);
  const int64_t wentOnAt = afterPause->referenceFrame - (afterPause->recordingFrame - resume);
  const double jump = static_cast<double>(wentOnAt - stoodAt) / kRate;
  std::printf("compare-sound: paused %.2f s at reference frame %lld, went on at %lld (%+.3f s)\n",
              static_cast<double>(resume - pause) / kRate, static_cast<long long>(stoodAt),
              static_cast<long long>(wentOnAt), jump);

  const bool pass = foundShare >= 0.75 && found >= 100 && backwards == 0 && start >= 0 &&
                    std::fabs(jump) <= 0.1 && pieces.size() - firstPartPieces >= 40;
  return pass ? 0 : 1;
}

// ---- Sound: correlated matching ------------------------------------------------------------

constexpr float kLoud = 100.0f;   // above any noise floor: a sound was played
constexpr float kQuiet = 8.0f;    // at or below: silence

// The first frame louder than kLoud at or after `from`, or -1.
long firstLoud(const std::vector<float>& s, long from) {
  for (long i = std::max(0L, from); i < static_cast<long>(s.size()); ++i) {
    if (std::fabs(s[i]) > kLoud) return i;
  }
  return -1;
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
// buffer before it); with a pause of S seconds, a silent stretch of about S seconds after
// which the sound goes on where it stopped.
int compareSoundCorrelated(const std::vector<float>& recording, const std::vector<float>& reference,
                           std::optional<double> pause) {
  const long piece = kRate / 4;
  if (reference.size() < static_cast<size_t>(3 * kRate)) return fail("reference too short");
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
  const long early = firstLoud(recording, std::max(0L, aligned - kRate));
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

// ---- Sound: commands -----------------------------------------------------------------------

// Exits 0 once the recording holds sound: any sample that is not zero ("exact"), or a frame
// louder than the noise floor ("correlated").
int onsetCommand(const Options& options) {
  const auto path = option(options, "--recording");
  const auto match = soundMatch(options);
  if (!path || !match) return fail("onset needs --recording FILE and --match exact|correlated");
  const std::vector<int16_t> recording = readSamples(*path);
  const int64_t onset = *match == SoundMatch::kExact ? firstSoundingFrame(recording, 0)
                                                     : firstLoud(toMono(recording), 0);
  std::printf("recorded %.2f s, first sound at frame %lld\n",
              static_cast<double>(recording.size() / 2) / kRate, static_cast<long long>(onset));
  return onset >= 0 ? 0 : 1;
}

int compareSoundCommand(const Options& options) {
  const auto recordingPath = option(options, "--recording");
  const auto referencePath = option(options, "--reference");
  const auto match = soundMatch(options);
  const auto pause = numberOption(options, "--pause");
  if (!recordingPath || !referencePath || !match || (option(options, "--pause") && !pause)) {
    return fail("compare-sound needs --recording, --reference and --match exact|correlated");
  }
  if (*match == SoundMatch::kExact) {
    if (pause) return fail("compare-sound --match exact finds the pause itself: no --pause");
    return compareSoundExactly(readSamples(*recordingPath), readSamples(*referencePath));
  }
  return compareSoundCorrelated(toMono(readSamples(*recordingPath)), toMono(readSamples(*referencePath)),
                                pause);
}

// ---- Pictures ----------------------------------------------------------------------------

// Mean absolute difference per channel, 0 to 1, of a raw RGB image and RGBA pixels.
double meanDifference(const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& rgba, int pixels) {
  double sum = 0;
  for (int i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) sum += std::abs(int(rgb[3 * i + c]) - int(rgba[4 * i + c]));
  }
  return sum / (3.0 * 255.0 * pixels);
}

struct ImageInput {
  std::vector<uint8_t> rgb;
  FrameSize size;
};

std::optional<ImageInput> imageInput(const Options& options, std::string* problem) {
  const auto path = option(options, "--image");
  const auto size = parseFrameSize(option(options, "--size").value_or(""));
  if (!path || !size) {
    *problem = "needs --image and --size WxH";
    return std::nullopt;
  }
  ImageInput input{readBytes(*path), *size};
  if (input.rgb.size() != static_cast<size_t>(size->width) * size->height * 3) {
    *problem = "image " + *path + " does not hold " + std::to_string(size->width) + "x" +
               std::to_string(size->height) + " RGB pixels";
    return std::nullopt;
  }
  return input;
}

// The screen showed the loading screen at some progress between 0 and --up-to (1 unless
// given), tried in steps of 0.0025: the closest differs by at most --tolerance (0.02 unless
// given). With --control T, a frame of the production at T seconds must differ at least
// three times as much, so that the match says something about this picture.
int matchLoadingCommand(const Options& options) {
  std::string problem;
  const auto image = imageInput(options, &problem);
  const auto upTo = numberOption(options, "--up-to", 1.0);
  const auto tolerance = numberOption(options, "--tolerance", 0.02);
  const auto control = numberOption(options, "--control", -1.0);
  if (!image) return fail("match-loading " + problem);
  if (!upTo || !tolerance || !control) return fail("match-loading: --up-to, --tolerance and --control take numbers");
  const int w = image->size.width, h = image->size.height;
  std::string error;
  const bool withControl = *control >= 0;
  if (withControl) {
    // The whole pipeline, for the control frame.
    if (!prepareHeadlessPipeline(w, h, 1, &error)) return fail("no headless GL: " + error);
  } else {
    // Only the loading screen: ready within moments, while the run is still loading.
    if (!createHeadlessGlContext(w, h, &error)) return fail("no headless GL: " + error);
    resetShaderRegistry();
    linkProgram(shaderPrograms[kLoadingScreenProgram], shaderUnits);
  }
  const ShaderProgram& program = shaderPrograms[kLoadingScreenProgram];
  auto differenceAt = [&](float progress) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program.handle);
    glUniform2f(uniformLocation(program, Uniform::Resolution), static_cast<float>(w), static_cast<float>(h));
    glUniform1f(uniformLocation(program, Uniform::Progress), progress);
    drawFullScreenQuad();
    return meanDifference(image->rgb, readWindowPixels(w, h), w * h);
  };
  float bestProgress = 0;
  double best = 2.0;
  const int steps = static_cast<int>(std::lround(*upTo / 0.0025));
  for (int i = 0; i <= steps; ++i) {
    const float p = static_cast<float>(i) * 0.0025f;
    const double d = differenceAt(p);
    if (d < best) best = d, bestProgress = p;
  }
  std::printf("match-loading: best progress %.4f, mean difference %.4f\n", bestProgress, best);
  bool pass = best <= *tolerance;
  if (withControl) {
    setFrameTime(*control);
    drawFrame();
    const double controlDifference = meanDifference(image->rgb, readWindowPixels(w, h), w * h);
    std::printf("match-loading: a frame at %.1f s %.4f\n", *control, controlDifference);
    pass = pass && best * 3.0 < controlDifference;
  }
  return pass ? 0 : 1;
}

// The screen showed a frame of the production: some frame time within --span (2 unless
// given) of --around reproduces it to within --tolerance (0.03 unless given). The times are
// tried in coarse steps of --step (0.1 unless given), then in tenths of a step around the
// closest: parts of the picture change within a few hundredths of a second. With --control
// T, the frame at T seconds (of another scene) must differ at least three times as much.
int matchFrameCommand(const Options& options) {
  std::string problem;
  const auto image = imageInput(options, &problem);
  const auto fsaa = parseInteger(option(options, "--fsaa").value_or("1"));
  const auto around = numberOption(options, "--around");
  const auto span = numberOption(options, "--span", 2.0);
  const auto step = numberOption(options, "--step", 0.1);
  const auto tolerance = numberOption(options, "--tolerance", 0.03);
  const auto control = numberOption(options, "--control", -1.0);
  if (!image) return fail("match-frame " + problem);
  if (!fsaa || !around || !span || !step || *step <= 0 || !tolerance || !control) {
    return fail("match-frame needs --around T; --fsaa, --span, --step, --tolerance and --control take numbers");
  }
  const int w = image->size.width, h = image->size.height;
  std::string error;
  if (!prepareHeadlessPipeline(w, h, *fsaa, &error)) return fail("no headless GL: " + error);
  auto differenceAt = [&](double t) {
    setFrameTime(t);
    drawFrame();
    return meanDifference(image->rgb, readWindowPixels(w, h), w * h);
  };
  double best = 2.0, bestTime = *around;
  const auto tryTime = [&](double t) {
    if (t < 0 || t > 100.0) return;
    const double d = differenceAt(t);
    if (d < best) best = d, bestTime = t;
  };
  for (double t = *around - *span; t <= *around + *span + 1e-9; t += *step) tryTime(t);
  const double coarse = bestTime;
  for (double t = coarse - *step; t <= coarse + *step + 1e-9; t += *step / 10) tryTime(t);
  std::printf("match-frame: best frame time %.3f s, mean difference %.4f\n", bestTime, best);
  bool pass = best <= *tolerance;
  if (*control >= 0) {
    const double controlDifference = differenceAt(*control);
    std::printf("match-frame: at %.1f s %.4f\n", *control, controlDifference);
    pass = pass && best * 3.0 < controlDifference;
  }
  return pass ? 0 : 1;
}

// Prints how many pixels of a box are dark (every channel below 96: text and marks) and how
// many are light (every channel above 200: the face of a control), as "DARK LIGHT".
int countTonesCommand(const Options& options) {
  std::string problem;
  const auto image = imageInput(options, &problem);
  const std::string box = option(options, "--box").value_or("");
  int x = 0, y = 0, bw = 0, bh = 0;
  if (!image || std::sscanf(box.c_str(), "%d,%d,%d,%d", &x, &y, &bw, &bh) != 4) {
    return fail("count-tones " + (problem.empty() ? "needs --box X,Y,W,H" : problem));
  }
  int dark = 0, light = 0;
  for (int j = std::max(y, 0); j < std::min(y + bh, image->size.height); ++j) {
    for (int i = std::max(x, 0); i < std::min(x + bw, image->size.width); ++i) {
      const uint8_t* p = &image->rgb[3 * (static_cast<size_t>(j) * image->size.width + i)];
      if (p[0] < 96 && p[1] < 96 && p[2] < 96) ++dark;
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
    }
  }
  std::printf("%d %d\n", dark, light);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: e2e_check COMMAND [--option value]...");
  const std::string command = argv[1];
  const Options options = parseOptions(argc, argv);
  if (command == "close-window") return closeWindowCommand(options);
  if (command == "soundtrack") return soundtrackCommand(options);
  if (command == "onset") return onsetCommand(options);
  if (command == "compare-sound") return compareSoundCommand(options);
  if (command == "match-loading") return matchLoadingCommand(options);
  if (command == "match-frame") return matchFrameCommand(options);
  if (command == "count-tones") return countTonesCommand(options);
  return fail("unknown command " + command);
}
