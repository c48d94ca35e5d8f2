// A scene pass from two unit files drawn side by side in one process, for a change to a
// scene unit: the milliseconds of each at every time (draws alternating between the two,
// the median of the repeats), how far their pixels are apart (pixels that differ, pixels
// with a channel more than 4/255 away, mean absolute difference in 1/255 steps, largest
// difference), and the heaviest and median cost over the times.
//
//   bench_scene_pass_pairs --before=FILE [--after=FILE] [--size=WxH] [--from=T --to=T
//                          --step=S | --times=T,T,...] [--repeats=N] [--png=DIR]
//
// Times are the scene's own times; the units are drawn with iTime and iResolution only, as
// the frame pipeline draws the scene passes, and with the Fractal's table of lattice hashes
// for a unit that samples it (iFractalHashes). With --png the pictures of the frame that is
// farthest apart and their difference (scaled by 16) are written to DIR as worst_before.png,
// worst_after.png and worst_diff.png. For example, today's Vortex against the first one:
//
//   bench_scene_pass_pairs --before=tests/gl/reference_units/passes/vortex.glsl
//       --after=shaders/passes/vortex.glsl --size=640x360 --from=0 --to=41.75 --step=0.5
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "render/fractal_hash_table.h"
#include "tools/capture/headless_gl_context.h"
#include "tools/files/png_writer.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream f(path);
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Compiles and links one unit; exits with the info log if it does not compile.
GLuint build(const std::string& text) {
  const char* src = text.c_str();
  GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[8192] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "compile failed:\n%s\n", log);
    std::exit(1);
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);
  return program;
}

GLuint target = 0;
int W = 640, H = 360;

void makeTarget() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &target);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

// Draws the unit at scene time t and waits for it; returns milliseconds.
double draw(GLuint program, double t) {
  const auto start = std::chrono::steady_clock::now();
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, W, H);
  glUseProgram(program);
  glUniform1f(glGetUniformLocation(program, "iTime"), static_cast<float>(t));
  glUniform2f(glGetUniformLocation(program, "iResolution"), float(W), float(H));
  glUniform1i(glGetUniformLocation(program, "iFractalHashes"), kFractalHashTextureUnit);
  drawFullScreenQuad();
  glFinish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000.;
}

// The target's pixels, top row first.
std::vector<uint8_t> pixels() {
  std::vector<uint8_t> p(static_cast<size_t>(W) * H * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  std::vector<uint8_t> q(p.size());
  for (int y = 0; y < H; ++y) std::memcpy(&q[size_t(y) * W * 4], &p[size_t(H - 1 - y) * W * 4], size_t(W) * 4);
  return q;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string before, after, pngDir;
  double from = 0, to = 0, step = 0.5;
  int repeats = 1;
  std::vector<double> times;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The value of option k in this argument, or "" if the argument is another option.
    auto val = [&](const char* k) { return a.rfind(k, 0) == 0 ? a.substr(std::strlen(k)) : std::string(); };
    if (!val("--before=").empty()) before = val("--before=");
    else if (!val("--after=").empty()) after = val("--after=");
    else if (!val("--png=").empty()) pngDir = val("--png=");
    else if (!val("--size=").empty()) std::sscanf(val("--size=").c_str(), "%dx%d", &W, &H);
    else if (!val("--from=").empty()) from = std::atof(val("--from=").c_str());
    else if (!val("--to=").empty()) to = std::atof(val("--to=").c_str());
    else if (!val("--step=").empty()) step = std::atof(val("--step=").c_str());
    else if (!val("--repeats=").empty()) repeats = std::atoi(val("--repeats=").c_str());
    else if (!val("--times=").empty()) {
      std::stringstream s(val("--times="));
      std::string item;
      while (std::getline(s, item, ',')) times.push_back(std::atof(item.c_str()));
    }
  }
  if (before.empty() || step <= 0. || W <= 0 || H <= 0) {
    std::fprintf(stderr, "bench_scene_pass_pairs: needs --before=FILE, a positive --step and --size\n");
    return 2;
  }
  if (times.empty())
    for (int k = 0; from + k * step <= to + 1e-9; ++k) times.push_back(from + k * step);
  std::string error;
  if (!createHeadlessGlContext(64, 64, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  drawFractalHashTable();
  bindFractalHashTable();
  makeTarget();
  GLuint pb = build(readFile(before));
  GLuint pa = after.empty() ? 0 : build(readFile(after));
  draw(pb, 0.);  // the first draws build the machine code
  if (pa) draw(pa, 0.);
  double worstFar = -1, worstMean = -1, worstT = 0;
  std::vector<double> allB, allA;
  for (double t : times) {
    std::vector<double> tb, ta;
    for (int r = 0; r < repeats; ++r) {
      tb.push_back(draw(pb, t));
      if (pa) ta.push_back(draw(pa, t));
    }
    draw(pb, t);
    auto b = pixels();
    std::printf("t=%7.3f before %8.2f ms", t, median(tb));
    allB.push_back(median(tb));
    if (pa) {
      draw(pa, t);
      auto a = pixels();
      long long sum = 0;
      int far = 0, largest = 0, diff = 0;
      for (size_t i = 0; i < a.size(); i += 4) {
        int w = 0;
        for (int k = 0; k < 3; ++k) {
          int d = std::abs(int(a[i + k]) - int(b[i + k]));
          sum += d;
          w = std::max(w, d);
        }
        far += w > 4;
        diff += w > 0;
        largest = std::max(largest, w);
      }
      double farShare = 100. * far / (W * H), mean = double(sum) / (3. * W * H);
      std::printf("  after %8.2f ms  x%5.2f  differ %6.3f%%  far %6.3f%%  mean %.4f  largest %d", median(ta),
                  median(tb) / median(ta), 100. * diff / (W * H), farShare, mean, largest);
      allA.push_back(median(ta));
      if (farShare > worstFar || (farShare == worstFar && mean > worstMean)) {
        worstFar = farShare;
        worstMean = mean;
        worstT = t;
        if (!pngDir.empty()) {
          std::vector<uint8_t> d(a.size());
          for (size_t i = 0; i < a.size(); ++i) d[i] = (i % 4 == 3) ? 255 : uint8_t(std::min(255, 16 * std::abs(int(a[i]) - int(b[i]))));
          writePng(pngDir + "/worst_before.png", W, H, b, nullptr);
          writePng(pngDir + "/worst_after.png", W, H, a, nullptr);
          writePng(pngDir + "/worst_diff.png", W, H, d, nullptr);
        }
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  if (pa)
    std::printf("worst: t=%.3f far %.3f%% mean %.4f\n", worstT, worstFar, worstMean);
  std::vector<double> sb = allB;
  std::sort(sb.begin(), sb.end());
  std::printf("before: max %.2f median %.2f\n", sb.back(), sb[sb.size() / 2]);
  if (pa) {
    std::vector<double> sa = allA;
    std::sort(sa.begin(), sa.end());
    std::printf("after: max %.2f median %.2f\n", sa.back(), sa[sa.size() / 2]);
  }
  return 0;
}
