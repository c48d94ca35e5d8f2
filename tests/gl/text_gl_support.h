// Shared by the text shader tests: a word texture on texture unit 1 and probes that read it
// through the sampler iFont.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/text_data.h"
#include "embedded_shaders.h"
#include "gl/packed_word_texture.h"
#include "tests/gl/harness/gl_test_harness.h"

namespace text_test {

inline constexpr int kFontWidth = 26;

// A 26 x 26 word texture holding `words`, bound to texture unit 1 (nearest, repeat).
inline GLuint makeWordTexture(std::span<const uint16_t> words) {
  glActiveTexture(GL_TEXTURE1);
  const GLuint texture = uploadPackedWordTexture(words, kFontWidth, kFontWidth);
  glActiveTexture(GL_TEXTURE0);
  return texture;
}

// Every text unit with the library units they call.
inline std::vector<const char*> textUnits() {
  return {embedded::text_rshort,        embedded::text_rfloat,  embedded::text_dglyph,
          embedded::text_dstring,       embedded::text_dint,    embedded::text_dtime,
          embedded::text_dfloat,        embedded::library_dbox, embedded::library_dlinesegment,
          embedded::library_stroke,     embedded::library_smoothmin};
}

// A probe unit: the prelude, the text functions' prototypes, and `body` inside main with
// a = probeInput(0), b = probeInput(1), writing the vec4 r.
inline std::string textProbe(const std::string& body) {
  return std::string("#version 130\n") + kProbePrelude +
         "void rshort(in float off, out float val);\n"
         "void rfloat(in float off, out float val);\n"
         "void dglyph(in vec2 x, in float ordinal, in float size, out float dst);\n"
         "void dstring(in vec2 x, in float ordinal, in float size, out float dst);\n"
         "void dint(in vec2 x, in float num, in float size, in float ndigits, out float dst);\n"
         "void dtime(in vec2 x, in float num, in float size, out float dst);\n"
         "void dfloat(in vec2 x, in float num, in float size, out float dst);\n"
         "void main() {\n vec4 a = probeInput(0), b = probeInput(1), r = vec4(0.);\n" +
         body + "\n gl_FragColor = r;\n}\n";
}

// Evaluates `probe` linked with the text units once per row, with `words` as the font.
inline std::vector<Vec4> evaluateTextProbe(const std::string& probe, const std::vector<std::vector<Vec4>>& rows,
                                           std::span<const uint16_t> words = textDataWords()) {
  ensureGlContext();
  const int count = static_cast<int>(rows.size());
  if (count == 0) return {};
  constexpr int kColumns = 8;
  std::vector<Vec4> inputs(static_cast<size_t>(count) * kColumns, Vec4{0, 0, 0, 0});
  for (int r = 0; r < count; ++r) {
    EXPECT_LE(rows[r].size(), static_cast<size_t>(kColumns));
    for (size_t c = 0; c < rows[r].size() && c < kColumns; ++c) inputs[c * count + r] = rows[r][c];
  }
  const GLuint font = makeWordTexture(words);
  GLuint inputTexture = 0;
  glActiveTexture(GL_TEXTURE0);
  glGenTextures(1, &inputTexture);
  glBindTexture(GL_TEXTURE_2D, inputTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, count, kColumns, 0, GL_RGBA, GL_FLOAT, inputs.data());

  std::vector<const char*> sources = textUnits();
  sources.push_back(probe.c_str());
  const GLuint program = linkTestProgram(sources);
  const FloatImage image = drawProgramToFloat(program, count, 1, [&] {
    glUniform1i(glGetUniformLocation(program, "iProbeInput"), 0);
    glUniform1i(glGetUniformLocation(program, "iFont"), 1);
    glUniform1f(glGetUniformLocation(program, "iFontWidth"), static_cast<float>(kFontWidth));
  });
  glDeleteTextures(1, &inputTexture);
  glDeleteTextures(1, &font);
  return image.pixels;
}

}  // namespace text_test
