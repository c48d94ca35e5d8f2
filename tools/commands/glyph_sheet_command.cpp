/*
 * Checks a text size and an output name, then has one full-screen draw put the strings of the text
 * data, one per line, into a headless window and saves its pixels as a PNG. The sheet's own shader
 * is linked with the embedded text and shape shaders, so dstring, which it only declares, comes
 * from one of those. Arguments are checked before the GL context exists, and the image size is
 * worked out first because the context is created at that size. A usage error ends the run before
 * any drawing, a runtime failure before the success code.
 */
#include "tools/commands/glyph_sheet_command.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/text_data.h"
#include "embedded_shaders.h"
#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "gl/shader_log.h"
#include "render/text_texture.h"
#include "tools/command_line/command_line.h"
#include "tools/command_line/option_values.h"
#include "tools/capture/headless_gl_context.h"
#include "tools/capture/headless_pipeline.h"
#include "tools/files/png_writer.h"

namespace {

// Lines of text: line k (from the top) shows string k with its anchor four sizes in from
// the left edge, shaded with the HUD's three-pixel edge. Lengths are measured in
// thousandths of a pixel count, so that the text functions' "far away" value of 1 stays
// far from any glyph, as it is in the HUD's screen-height units.
const char* const kSheetUnit = R"glsl(#version 130
uniform vec2 iResolution;
uniform float iSize;
void dstring(in vec2 x, in float ordinal, in float size, out float dst);
void main()
{
    float pitch = 2.5 * iSize;
    float line = floor((iResolution.y - gl_FragCoord.y) / pitch);
    vec2 anchor = vec2(4. * iSize, iResolution.y - (line + .5) * pitch);
    float d;
    dstring((gl_FragCoord.xy - anchor) * 1e-3, line, iSize * 1e-3, d);
    float u = clamp(.5 - d * 1e3 / 3., 0., 1.);
    gl_FragColor = vec4(mix(vec3(.08, .07, .16), vec3(1.), u * u * (3. - 2. * u)), 1.);
}
)glsl";

// CommandLine is given this text along with the command's name, so it has to change together with
// the options declared in runGlyphSheetCommand.
const char* const kSynopsis = "ombrevalisse-render glyph-sheet --text-size S --out FILE.png";

// Compiles one source as a fragment shader of its own and attaches it. GLSL allows a program to
// hold several shader objects for one stage, so functions declared in one unit are resolved in
// another at link time. On failure nothing is attached and *error is set.
bool compileInto(GLuint program, const char* source, std::string* error) {
  const GLuint shader = compileAndLogShader(GL_FRAGMENT_SHADER, source, "glyph sheet");
  if (!shaderCompiled(shader)) {
    *error = "the glyph sheet's shader did not compile (the log above says why)";
    return false;
  }
  glAttachShader(program, shader);
  return true;
}

}  // namespace

int runGlyphSheetCommand(int argc, char** argv) {
  CommandLine line("glyph-sheet", kSynopsis,
                   "Draws every string of the text data, one per line, at a chosen text size.");
  std::string sizeText, out;
  line.addValue("--text-size", &sizeText, "S",
                "the string size in pixels (a character cell is 2 S wide), 1 to 100; the HUD at "
                "720 lines uses 2.88 (credits), 7.2 (clock), 14.4 (group name) and 21.6 (title card)");
  line.addValue("--out", &out, "FILE.png", "the PNG file to write");
  if (const auto code = line.parse(argc, argv, {"--text-size", "--out"})) return *code;
  const auto parsedSize = parseNumber(sizeText);
  if (!parsedSize || *parsedSize < 1.0 || *parsedSize > 100.0) {
    return line.usageError("--text-size needs a number from 1 to 100");
  }
  const double textSize = *parsedSize;
  if (const auto problem = outNameProblem(out, ".png")) return line.usageError(*problem);

  // The width follows from the longest string: 2 S for each character cell plus 6 S, of which 4 S
  // lie left of the anchor. With 10 characters at S = 7.2 that is 26 * 7.2 = 187.2, rounded up to
  // 188 pixels. The height takes 2.5 S per string, the same pitch as in kSheetUnit, so the two
  // must change together.
  size_t longest = 0;
  for (std::string_view s : textStrings()) longest = s.size() > longest ? s.size() : longest;
  const int width = static_cast<int>(std::ceil((2.0 * static_cast<double>(longest) + 6.0) * textSize));
  const int height = static_cast<int>(std::ceil(2.5 * kTextStringCount * textSize));

  std::string error;
  if (!createHeadlessGlContext(width, height, &error)) {
    return line.runtimeError("no headless OpenGL: " + error);
  }
  GLuint program = glCreateProgram();
  for (const char* source : {kSheetUnit, embedded::text_dstring, embedded::text_dglyph,
                             embedded::text_rfloat, embedded::text_rshort, embedded::library_dbox,
                             embedded::library_dlinesegment, embedded::library_stroke,
                             embedded::library_smoothmin}) {
    if (!compileInto(program, source, &error)) {
      return line.runtimeError(error);
    }
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    return line.runtimeError("link failed");
  }

  // Unit 1 is active during the upload because the iFont sampler is set to 1 below. Unit 0 is made
  // active again afterwards.
  glActiveTexture(GL_TEXTURE1);
  uploadTextTexture();
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glUseProgram(program);
  glUniform2f(glGetUniformLocation(program, "iResolution"), static_cast<float>(width),
              static_cast<float>(height));
  glUniform1f(glGetUniformLocation(program, "iSize"), static_cast<float>(textSize));
  glUniform1f(glGetUniformLocation(program, "iFontWidth"), static_cast<float>(kTextTextureWidth));
  glUniform1i(glGetUniformLocation(program, "iFont"), 1);
  drawFullScreenQuad();
  // Waits until the draw is complete before the window's pixels are read back for the PNG.
  glFinish();
  glUseProgram(0);

  if (!writePng(out, width, height, readWindowPixels(width, height), &error)) {
    return line.runtimeError(error);
  }
  return 0;
}
