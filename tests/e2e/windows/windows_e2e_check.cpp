// Checks for the end-to-end runs of the Windows build under Wine: what the screen showed and
// what the audio server recorded are compared with the same pictures and the same sound
// drawn here on headless GL by the platform-free core.
//
//   windows_e2e_check soundtrack --from T --seconds N --out FILE.s16
//   windows_e2e_check onset --recording FILE.s16
//   windows_e2e_check compare-sound --recording FILE.s16 --reference FILE.s16
//   windows_e2e_check match-frame --image FILE.rgb --size WxH --fsaa N --around T --span S
//   windows_e2e_check match-loading --image FILE.rgb --size WxH
//   windows_e2e_check count-tones --image FILE.rgb --size WxH --box X,Y,W,H
//
// Sound files are raw interleaved signed 16-bit little-endian stereo at 44100 Hz; images are
// raw 8-bit RGB, top row first. Every check prints what it measured and exits 0 when the
// measurement passes, 1 when it does not, 2 on a usage or set-up error.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_renderer.h"
#include "host/run_settings.h"
#include "render/frame_pipeline.h"
#include "render/gl_api.h"
#include "render/shader_registry.h"
#include "tools/command_line.h"
#include "tools/headless_gl_context.h"
#include "tools/headless_pipeline.h"

namespace {

constexpr int kRate = 44100;

using Options = std::map<std::string, std::string>;

int fail(const std::string& message) {
  std::fprintf(stderr, "windows_e2e_check: %s\n", message.c_str());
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

std::vector<int16_t> readSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

std::vector<uint8_t> readImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- Sound -------------------------------------------------------------------------------

// Renders the frames [trunc(44100 * from), + seconds * 44100) of the soundtrack with small
// blocks, so only the blocks that hold them are drawn.
int soundtrackCommand(const Options& options) {
  const auto from = parseNumber(option(options, "--from").value_or(""));
  const auto seconds = parseNumber(option(options, "--seconds").value_or(""));
  const auto out = option(options, "--out");
  if (!from || !seconds || !out || *from < 0 || *seconds <= 0) return fail("soundtrack needs --from, --seconds, --out");
  std::string error;
  if (!createHeadlessGlContext(64, 64, &error)) return fail("no headless OpenGL: " + error);
  runSettings.soundTextureSize = 128.0f;
  runSettings.samplesPerBlock = 128 * 128;
  runSettings.mute = 0;
  setUpSoundRenderer();
  const int64_t first = static_cast<int64_t>(kRate * *from);
  const int64_t last = std::min<int64_t>(first + static_cast<int64_t>(kRate * *seconds), soundTotalFrames());
  for (int64_t b = first / runSettings.samplesPerBlock; b <= (last - 1) / runSettings.samplesPerBlock; ++b) {
    renderSoundBlock(static_cast<int>(b));
  }
  std::ofstream file(*out, std::ios::binary);
  const int16_t* frames = sampleBuffer() + 2 * first;
  for (int64_t i = 0; i < 2 * (last - first); ++i) {
    const uint16_t v = static_cast<uint16_t>(frames[i]);
    file.put(static_cast<char>(v & 0xff));
    file.put(static_cast<char>(v >> 8));
  }
  std::printf("soundtrack: %lld frames from frame %lld\n", static_cast<long long>(last - first),
              static_cast<long long>(first));
  return file ? 0 : 2;
}

// First frame at or after `from` whose left or right sample is not zero; -1 if none. The
// null sink's monitor records exact zeros while nothing plays.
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

int onsetCommand(const Options& options) {
  const auto path = option(options, "--recording");
  if (!path) return fail("onset needs --recording");
  const int64_t onset = firstSoundingFrame(readSamples(*path), 0);
  std::printf("%lld\n", static_cast<long long>(onset));
  return onset >= 0 ? 0 : 1;
}

// Where each short piece of the recording lies in the reference. The device plays the
// buffer's words unchanged, so a piece is found by its first frames and confirmed by all of
// its samples. A recording client that the machine starves of time loses pieces (the server
// drops what it could not deliver); those show as jumps forward, not as other sound.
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
int compareSoundCommand(const Options& options) {
  const auto recordingPath = option(options, "--recording");
  const auto referencePath = option(options, "--reference");
  if (!recordingPath || !referencePath) return fail("compare-sound needs --recording and --reference");
  const std::vector<int16_t> recording = readSamples(*recordingPath);
  const std::vector<int16_t> reference = readSamples(*referencePath);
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
  ImageInput input{readImage(*path), *size};
  if (input.rgb.size() != static_cast<size_t>(size->width) * size->height * 3) {
    *problem = "image " + *path + " does not hold " + std::to_string(size->width) + "x" +
               std::to_string(size->height) + " RGB pixels";
    return std::nullopt;
  }
  return input;
}

// The screen showed a frame of the production: some frame time within `span` seconds of
// `around` reproduces it, and a frame of another scene does not.
int matchFrameCommand(const Options& options) {
  std::string problem;
  const auto image = imageInput(options, &problem);
  const auto fsaa = parseInteger(option(options, "--fsaa").value_or("1"));
  const auto around = parseNumber(option(options, "--around").value_or(""));
  const auto span = parseNumber(option(options, "--span").value_or("2"));
  if (!image || !fsaa || !around || !span) return fail("match-frame " + (problem.empty() ? "needs --around T" : problem));
  const int w = image->size.width, h = image->size.height;
  std::string error;
  if (!prepareHeadlessPipeline(w, h, *fsaa, &error)) return fail("no headless OpenGL: " + error);
  auto differenceAt = [&](double t) {
    setFrameTime(t);
    drawFrame();
    return meanDifference(image->rgb, readWindowPixels(w, h), w * h);
  };
  double bestTime = *around, best = 2.0;
  for (double t = std::max(0.0, *around - *span); t <= std::min(100.0, *around + *span); t += 0.1) {
    const double d = differenceAt(t);
    if (d < best) best = d, bestTime = t;
  }
  // Refine around the best coarse time.
  const double coarseBest = bestTime;
  for (double t = coarseBest - 0.1; t <= coarseBest + 0.1; t += 0.01) {
    if (t < 0 || t > 100) continue;
    const double d = differenceAt(t);
    if (d < best) best = d, bestTime = t;
  }
  // A control: the same picture against a time in another scene.
  const double controlTime = *around < 28.2 ? 50.0 : 10.0;
  const double control = differenceAt(controlTime);
  std::printf("match-frame: best frame time %.3f s, mean difference %.4f; at %.1f s %.4f\n", bestTime, best,
              controlTime, control);
  return (best <= 0.03 && best * 3.0 < control) ? 0 : 1;
}

// The screen showed the loading screen at some progress between 0 and 1.
int matchLoadingCommand(const Options& options) {
  std::string problem;
  const auto image = imageInput(options, &problem);
  if (!image) return fail("match-loading " + problem);
  const int w = image->size.width, h = image->size.height;
  std::string error;
  if (!prepareHeadlessPipeline(w, h, 1, &error)) return fail("no headless OpenGL: " + error);
  const ShaderProgram& program = shaderPrograms[kLoadingScreenProgram];
  auto differenceAt = [&](float progress) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program.handle);
    glUniform2f(uniformLocation(program, "iResolution"), static_cast<float>(w), static_cast<float>(h));
    glUniform1f(uniformLocation(program, "iProgress"), progress);
    drawFullScreenQuad();
    return meanDifference(image->rgb, readWindowPixels(w, h), w * h);
  };
  float bestProgress = 0;
  double best = 2.0;
  for (int i = 0; i <= 400; ++i) {
    const float p = static_cast<float>(i) / 400.0f;
    const double d = differenceAt(p);
    if (d < best) best = d, bestProgress = p;
  }
  // A control: a frame of the production is not the loading screen.
  setFrameTime(10.0);
  drawFrame();
  const double control = meanDifference(image->rgb, readWindowPixels(w, h), w * h);
  std::printf("match-loading: best progress %.4f, mean difference %.4f; a frame at 10 s %.4f\n", bestProgress,
              best, control);
  return (best <= 0.02 && best * 3.0 < control) ? 0 : 1;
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
  if (argc < 2) return fail("usage: windows_e2e_check COMMAND --option value ...");
  const std::string command = argv[1];
  const Options options = parseOptions(argc, argv);
  if (command == "soundtrack") return soundtrackCommand(options);
  if (command == "onset") return onsetCommand(options);
  if (command == "compare-sound") return compareSoundCommand(options);
  if (command == "match-frame") return matchFrameCommand(options);
  if (command == "match-loading") return matchLoadingCommand(options);
  if (command == "count-tones") return countTonesCommand(options);
  return fail("unknown command " + command);
}
