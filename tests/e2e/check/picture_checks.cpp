// The picture checks: a screenshot matched against the loading screen or a frame of the
// production drawn here, and the tones of a box of the launcher. With --shown-as WxH the
// screenshot is of a screen onto which the picture of --size was scaled, and the picture
// drawn here is scaled alike before the comparison.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "base/run_settings.h"
#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "render/frame_pipeline.h"
#include "render/shader_registry.h"
#include "tests/e2e/check/check_commands.h"
#include "tests/e2e/check/shown_picture.h"
#include "tools/command_line/option_values.h"
#include "tools/capture/headless_gl_context.h"
#include "tools/capture/headless_pipeline.h"

namespace {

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
  FrameSize size;   // the run's picture, as drawn
  FrameSize shown;  // the screenshot: the same, or the screen it was scaled onto (--shown-as)
};

std::optional<ImageInput> imageInput(const Options& options, std::string* problem) {
  const auto path = option(options, "--image");
  const auto size = parseFrameSize(option(options, "--size").value_or(""));
  if (!path || !size) {
    *problem = "needs --image and --size WxH";
    return std::nullopt;
  }
  const auto shownAs = option(options, "--shown-as");
  const auto shown = shownAs ? parseFrameSize(*shownAs) : size;
  if (!shown) {
    *problem = "takes --shown-as WxH";
    return std::nullopt;
  }
  ImageInput input{readBytes(*path), *size, *shown};
  if (input.rgb.size() != static_cast<size_t>(shown->width) * shown->height * 3) {
    *problem = "image " + *path + " does not hold " + std::to_string(shown->width) + "x" +
               std::to_string(shown->height) + " RGB pixels";
    return std::nullopt;
  }
  return input;
}

// Mean difference of the screenshot and the window's picture, scaled as it was shown.
double differenceFromWindow(const ImageInput& image) {
  const int w = image.size.width, h = image.size.height;
  const int sw = image.shown.width, sh = image.shown.height;
  if (sw == w && sh == h) return meanDifference(image.rgb, readWindowPixels(w, h), w * h);
  return meanDifference(image.rgb, windowPixelsAsShown(w, h, sw, sh), sw * sh);
}

// The screenshot's picture (the rectangle the presentation scaled it onto, when it was
// shown scaled) averaged down to width x height: RGB bytes, top row first.
std::vector<uint8_t> pictureAveragedTo(const ImageInput& image, int width, int height) {
  const int sw = image.shown.width;
  const auto [px, py, pw, ph] = shownPictureRect(image.size.width, image.size.height, sw, image.shown.height);
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
  for (int j = 0; j < height; ++j) {
    const int y0 = py + j * ph / height, y1 = std::max(y0 + 1, py + (j + 1) * ph / height);
    for (int i = 0; i < width; ++i) {
      const int x0 = px + i * pw / width, x1 = std::max(x0 + 1, px + (i + 1) * pw / width);
      for (int c = 0; c < 3; ++c) {
        long sum = 0;
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) sum += image.rgb[3 * (static_cast<size_t>(y) * sw + x) + c];
        }
        out[3 * (static_cast<size_t>(j) * width + i) + c] =
            static_cast<uint8_t>((sum + (y1 - y0) * (x1 - x0) / 2) / ((y1 - y0) * (x1 - x0)));
      }
    }
  }
  return out;
}

}  // namespace

// The screen showed the loading screen at some progress between 0 and --up-to (1 unless
// given), found in steps of 0.0025: the closest differs by at most --tolerance (0.02 unless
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
    return differenceFromWindow(*image);
  };
  // Steps of 0.0025, tried coarsely first: every eighth step, then every step within eight
  // of the three closest (the star moves little between neighbouring steps). A screenshot
  // costs a few seconds less to check, which counts where a run polls the screen with it.
  const int steps = static_cast<int>(std::lround(*upTo / 0.0025));
  std::map<int, double> drawn;  // by step
  auto differenceAtStep = [&](int i) {
    const auto [at, added] = drawn.emplace(i, 0.0);
    if (added) at->second = differenceAt(static_cast<float>(i) * 0.0025f);
    return at->second;
  };
  constexpr int kCoarse = 8;
  std::vector<std::pair<double, int>> coarse;  // (difference, step)
  for (int i = 0; i <= steps; i += kCoarse) coarse.emplace_back(differenceAtStep(i), i);
  if (steps % kCoarse != 0) coarse.emplace_back(differenceAtStep(steps), steps);
  std::sort(coarse.begin(), coarse.end());
  if (coarse.size() > 3) coarse.resize(3);
  for (const auto& [difference, step] : coarse) {
    for (int i = std::max(0, step - kCoarse); i <= std::min(steps, step + kCoarse); ++i) differenceAtStep(i);
  }
  float bestProgress = 0;
  double best = 2.0;
  for (const auto& [i, d] : drawn) {
    if (d < best) best = d, bestProgress = static_cast<float>(i) * 0.0025f;
  }
  std::printf("match-loading: best progress %.4f, mean difference %.4f\n", bestProgress, best);
  bool pass = best <= *tolerance;
  if (withControl) {
    setFrameTime(*control);
    drawFrame();
    const double controlDifference = differenceFromWindow(*image);
    std::printf("match-loading: a frame at %.1f s %.4f\n", *control, controlDifference);
    pass = pass && best * 3.0 < controlDifference;
  }
  return pass ? 0 : 1;
}

// The screen showed a frame of the production: some frame time within --span (2 unless
// given) of --around reproduces it to within --tolerance (0.03 unless given). The times are
// tried in coarse steps of --step (0.1 unless given), then in tenths of a step around the
// closest: parts of the picture change within a few hundredths of a second (--refine yes adds
// hundredths of a step). With --control T, the frame at T seconds (of another scene) must
// differ at least three times as much.
//
// The coarse steps are drawn at a quarter of the width and height and compared with the
// screenshot averaged down alike: they only choose where to look, at a sixteenth of the
// cost. The eight closest of them, and every time that decides (the tenths, the hundredths
// and the control), are drawn at the run's size and compared pixel by pixel.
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
  // The coarse times, drawn small. Below 64 x 48 there is too little left to choose by.
  constexpr int kCoarseShrink = 4;
  const int cw = w / kCoarseShrink, ch = h / kCoarseShrink;
  const bool smallCoarse = cw >= 64 && ch >= 48;
  std::vector<std::pair<double, double>> coarse;  // (difference, time)
  const auto coarseTimes = [&] {
    std::vector<double> times;
    for (double t = *around - *span; t <= *around + *span + 1e-9; t += *step) {
      if (t >= 0 && t <= 100.0) times.push_back(t);
    }
    return times;
  }();
  if (smallCoarse) {
    if (!prepareHeadlessPipeline(cw, ch, *fsaa, &error)) return fail("no headless GL: " + error);
    const std::vector<uint8_t> small = pictureAveragedTo(*image, cw, ch);
    for (const double t : coarseTimes) {
      setFrameTime(t);
      drawFrame();
      coarse.emplace_back(meanDifference(small, readWindowPixels(cw, ch), cw * ch), t);
    }
  }
  if (!prepareHeadlessPipeline(w, h, *fsaa, &error)) return fail("no headless GL: " + error);
  // Each time is drawn once at the run's size: the passes below overlap (neighbouring
  // coarse times share tenths), and a frame costs a tenth of a second on two software cores.
  std::map<long long, double> drawn;  // by microsecond
  auto differenceAt = [&](double t) {
    const auto [at, added] = drawn.emplace(std::llround(t * 1e6), 0.0);
    if (added) {
      setFrameTime(t);
      drawFrame();
      at->second = differenceFromWindow(*image);
    }
    return at->second;
  };
  double best = 2.0, bestTime = *around;
  const auto tryTime = [&](double t) {
    if (t < 0 || t > 100.0) return;
    const double d = differenceAt(t);
    if (d < best) best = d, bestTime = t;
  };
  // The coarse pass keeps its three closest times: where the picture changes within a step
  // (the Fractal at a beat), the exact frame can sit beside a coarse time that is not the
  // closest one, so each of them is searched in tenths of a step. With --refine, a third
  // pass in hundredths of a step: a frame that changes fast (or a still picture, which is
  // one exact time) is found to the thousandth of a second.
  const auto searchAroundClosest = [&](std::vector<std::pair<double, double>> closest) {
    std::sort(closest.begin(), closest.end());
    if (closest.size() > 3) closest.resize(3);
    for (const auto& [difference, time] : closest) {
      for (double t = time - *step; t <= time + *step + 1e-9; t += *step / 10) tryTime(t);
    }
    if (option(options, "--refine")) {
      const double fine = bestTime;
      for (double t = fine - *step / 10; t <= fine + *step / 10 + 1e-9; t += *step / 100) tryTime(t);
    }
  };
  if (smallCoarse) {
    // The eight closest small pictures are drawn again at the run's size, and the closest of
    // those chosen: the small pictures' order is rough where two times differ little.
    std::sort(coarse.begin(), coarse.end());
    if (coarse.size() > 8) coarse.resize(8);
    for (auto& [difference, time] : coarse) difference = differenceAt(time);
    searchAroundClosest(coarse);
  }
  // Where the small pictures chose wrong (fine detail or pixel noise that averaging down
  // hides can outweigh what moves), the coarse pass is drawn again at the run's size.
  if (!smallCoarse || best > *tolerance) {
    if (smallCoarse) std::printf("match-frame: the small coarse pass found nothing close; searching at full size\n");
    coarse.clear();
    for (const double t : coarseTimes) {
      tryTime(t);
      coarse.emplace_back(differenceAt(t), t);
    }
    searchAroundClosest(coarse);
  }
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
