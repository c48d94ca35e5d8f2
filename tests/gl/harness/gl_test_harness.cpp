/*
 * Compiles and links fragment shaders, draws them with a full-screen quad into an off-screen
 * target and copies the pixels back to memory. A probe packs its table of rows into a float
 * texture, then goes through linkTestProgram and drawProgramToFloat. The float and byte draws
 * share one path, which makes a target for the call and releases it once the pixels are read. The
 * GL calls need a current context: evaluateProbe sees to that itself, while the other functions
 * leave it to their caller. Bindings, viewport and pixel store settings are changed along the way
 * and not all put back.
 */
#include "gl/full_screen_quad.h"
#include "tests/gl/harness/gl_test_harness.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/frame_pipeline.h"
#include "tools/capture/headless_gl_context.h"
#include "tools/files/png_writer.h"

// The row runs along the texture's x axis and the column along y. gl_FragCoord.x is a pixel
// centre, so int() turns 2.5 into row 2. texelFetch reads one texel without filtering, which keeps
// the inputs exact.
const char* const kProbePrelude = R"glsl(
uniform sampler2D iProbeInput;
int probeRow() { return int(gl_FragCoord.x); }
vec4 probeInput(int column) { return texelFetch(iProbeInput, ivec2(probeRow(), column), 0); }
)glsl";

namespace {

// Also the height of the input texture, so a probe that reads a column its row did not fill gets
// zeros.
constexpr int kMaxProbeColumns = 8;

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The length GL reports includes the terminating null and is 0 when there is no log, so at least
  // one byte is kept. The null stays inside the returned string.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log;
}

std::string programLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log;
}

// Bare handles without a destructor: each makeTarget needs a matching releaseTarget.
struct Target {
  GLuint framebuffer = 0;
  GLuint texture = 0;
};

// Leaves the texture bound to the active unit as it was, so a probe's input stays bound.
Target makeTarget(int w, int h, GLint internalFormat, GLenum type) {
  Target target;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glGenTextures(1, &target.texture);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The null pointer allocates storage without filling it. Nothing clears the target later, so the
  // result relies on the quad covering each pixel.
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, GL_RGBA, type, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return target;
}

void releaseTarget(Target& target) {
  using DeleteFramebuffers = void(APIENTRY*)(GLsizei, const GLuint*);
  // Looked up on the first release and kept for the rest of the process.
  static auto deleteFramebuffers = reinterpret_cast<DeleteFramebuffers>(lookUpGlFunction("glDeleteFramebuffers"));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  deleteFramebuffers(1, &target.framebuffer);
  glDeleteTextures(1, &target.texture);
}

FloatImage draw(GLuint program, int w, int h, const std::function<void()>& setUniforms, bool asFloat) {
  // The byte target clamps to 0..1 and rounds to 255 steps, the float one does neither: 1.5 comes
  // back as 1 or 1.5, and 0.25 as 64/255 or 0.25.
  Target target = asFloat ? makeTarget(w, h, GL_RGBA32F, GL_FLOAT) : makeTarget(w, h, GL_RGBA8, GL_UNSIGNED_BYTE);
  glViewport(0, 0, w, h);
  glUseProgram(program);
  // glUniform calls act on the program in use, so this has to follow glUseProgram.
  if (setUniforms) setUniforms();
  drawFullScreenQuad();
  FloatImage image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<size_t>(w) * h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Vec4 is four consecutive floats, the same layout as GL_RGBA with GL_FLOAT, so GL can write
  // straight into the vector.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, image.pixels.data());
  glUseProgram(0);
  releaseTarget(target);
  return image;
}

}  // namespace

// EGL may return a non-null pointer even for a function that does not exist, so the result is no
// test of support.
void* lookUpGlFunction(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

std::vector<uint8_t> readFramebufferBytes(GLuint framebuffer, int w, int h) {
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
  // The framebuffer stays bound afterwards; a caller that goes on drawing elsewhere must bind its
  // own again.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  return bytes;
}

std::vector<uint8_t> imageBytes(const FloatImage& image) {
  std::vector<uint8_t> bytes;
  bytes.reserve(image.pixels.size() * 4);
  for (const Vec4& p : image.pixels) {
    // Relies on values within 0..1, since nothing is clamped here, unlike in writeImagePng. 0.5
    // gives 127.5, which rounds to 128.
    for (float v : {p.x, p.y, p.z, p.w}) bytes.push_back(static_cast<uint8_t>(std::lround(v * 255.f)));
  }
  return bytes;
}

void ensureGlContext() {
  std::string error;
  // The assertion returns from this function only, so a caller goes on running after the failure
  // is recorded.
  ASSERT_TRUE(createHeadlessGlContext(64, 64, &error)) << error;
}

// Each source is a separate compilation unit, so one unit can call a function defined in another
// by declaring its prototype. This is how a probe reaches the functions under test; just one unit
// may define main.
GLuint linkTestProgram(const std::vector<const char*>& sources) {
  GLuint program = glCreateProgram();
  for (const char* source : sources) {
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      // A non-fatal failure: the loop goes on, so one run shows the logs of all units that do not
      // compile.
      ADD_FAILURE() << "compile failed:\n" << shaderLog(shader) << "\n--- source ---\n" << source;
    }
    glAttachShader(program, shader);
  }
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) ADD_FAILURE() << "link failed:\n" << programLog(program);
  return program;
}

std::vector<Vec4> evaluateProbe(const std::vector<const char*>& units, const std::string& probe,
                                const std::vector<std::vector<Vec4>>& rows,
                                const std::function<void(GLuint)>& setUniforms) {
  ensureGlContext();
  const int count = static_cast<int>(rows.size());
  if (count == 0) return {};
  std::vector<Vec4> inputs(static_cast<size_t>(count) * kMaxProbeColumns, Vec4{0, 0, 0, 0});
  for (int r = 0; r < count; ++r) {
    EXPECT_LE(rows[r].size(), static_cast<size_t>(kMaxProbeColumns)) << "too many probe columns";
    // The second condition drops surplus columns after the failure above, which keeps the writes
    // inside the buffer.
    for (size_t c = 0; c < rows[r].size() && c < kMaxProbeColumns; ++c) {
      // The texture is `count` texels wide, so with 3 rows, column 1 of row 2 is element 1 * 3 + 2
      // = 5.
      inputs[c * count + r] = rows[r][c];  // texel (row, column)
    }
  }
  GLuint inputTexture = 0;
  glGenTextures(1, &inputTexture);
  // Unit 0 matches the sampler value set before the draw. makeTarget restores this binding after
  // creating its own texture.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, inputTexture);
  // The default minifying filter expects mipmaps; without them the texture would be incomplete and
  // the probe could not read it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, count, kMaxProbeColumns, 0, GL_RGBA, GL_FLOAT, inputs.data());

  std::vector<const char*> sources = units;
  sources.push_back(probe.c_str());
  const GLuint program = linkTestProgram(sources);
  // The target is count x 1, so pixel r computes row r and the pixels are already the results in
  // row order.
  FloatImage image = drawProgramToFloat(program, count, 1, [&] {
    glUniform1i(glGetUniformLocation(program, "iProbeInput"), 0);
    if (setUniforms) setUniforms(program);
  });
  glDeleteTextures(1, &inputTexture);
  return image.pixels;
}

GLuint uploadRgbaTexture(int w, int h, const uint8_t* rgba, GLint filter) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return texture;
}

FloatImage drawProgramToFloat(GLuint program, int w, int h, const std::function<void()>& setUniforms) {
  return draw(program, w, h, setUniforms, true);
}

FloatImage drawProgramToBytes(GLuint program, int w, int h, const std::function<void()>& setUniforms) {
  return draw(program, w, h, setUniforms, false);
}

bool writeImagePng(const std::string& path, const FloatImage& image) {
  std::vector<uint8_t> rgba(static_cast<size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Flips the rows, as the image starts at the bottom and the PNG at the top: at height 36, y
      // = 0 reads row 35.
      const Vec4& p = image.at(x, image.height - 1 - y);
      const float v[4] = {p.x, p.y, p.z, p.w};
      for (int k = 0; k < 4; ++k) {
        // clamp would pass a NaN on to lround, whose result is then unspecified. Infinities become
        // 0 as well, not 1.
        const float c = std::isfinite(v[k]) ? std::clamp(v[k], 0.f, 1.f) : 0.f;
        rgba[(static_cast<size_t>(y) * image.width + x) * 4 + k] = static_cast<uint8_t>(std::lround(c * 255.f));
      }
    }
  }
  return writePng(path, image.width, image.height, rgba, nullptr);
}
