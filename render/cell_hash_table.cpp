/*
 * Evaluates a hash shader once on the GPU and bakes the results into shader source as a constant
 * array. useCellHashTable passes the embedded fractal text to withCellHashTable, which finds the
 * marked function, has drawTable render and read back the values and tableText format them, then
 * splices the new text in. It needs a current GL context; missing markers or a program that fails
 * to build leave the text unchanged.
 */
#include "render/cell_hash_table.h"

#include <cstdio>
#include <vector>

#include "embedded_shaders.h"
#include "gl/full_screen_quad.h"
#include "gl/gl_api.h"
#include "gl/shader_log.h"
#include "render/shader_registry.h"

namespace {

constexpr int kTableSize = 64;  // cells -32 to 31 on each axis
constexpr const char* kBegin = "// cellhash begin\n";
constexpr const char* kEnd = "// cellhash end\n";

// The table drawn into an RG32F target and read back, row by row from cell row -32;
// empty if the program does not compile or link.
std::vector<float> drawTable() {
  GLint framebuffer = 0, program = 0, texture = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glGetIntegerv(GL_VIEWPORT, viewport);

  std::vector<float> values;
  const GLuint shader =
      compileAndLogShader(GL_FRAGMENT_SHADER, embedded::passes_cell_hash, "shaders/passes/cell_hash.glsl");
  const GLuint hash = glCreateProgram();
  glAttachShader(hash, shader);
  glLinkProgram(hash);
  logProgramLinkFailure(hash, "units shaders/passes/cell_hash.glsl");
  // Starts as linked, so that without the getProgramiv entry point the compile check alone
  // decides.
  GLint linked = GL_TRUE;
  if (gl.getProgramiv != nullptr) gl.getProgramiv(hash, GL_LINK_STATUS, &linked);
  if (shaderCompiled(shader) && linked == GL_TRUE) {
    GLuint table = 0;
    glGenTextures(1, &table);
    glBindTexture(GL_TEXTURE_2D, table);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG32F, kTableSize, kTableSize, 0, GL_RG, GL_FLOAT, nullptr);
    GLuint target = 0;
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, table, 0);
    glViewport(0, 0, kTableSize, kTableSize);
    glUseProgram(hash);
    drawFullScreenQuad();
    // Two floats per cell, 64 * 64 * 2 = 8192 in all, the amount glReadPixels writes below.
    values.assign(static_cast<size_t>(kTableSize) * kTableSize * 2, 0.f);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kTableSize, kTableSize, GL_RG, GL_FLOAT, values.data());
    glDeleteTextures(1, &table);
  }

  // Reached after a failed build too; values is then still empty, which tells withCellHashTable to
  // keep its text.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glUseProgram(static_cast<GLuint>(program));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  return values;
}

// The GLSL text of the table and of a cellhash function that reads it. Nine significant
// digits give every float back exactly.
std::string tableText(const std::vector<float>& values) {
  const int cells = kTableSize * kTableSize;
  std::string text = "const vec2 kCellHashTable[" + std::to_string(cells) + "] = vec2[" + std::to_string(cells) + "](\n";
  char entry[64];
  // Four entries go on a line: i = 3 ends with a comma and a newline, i = 4095 closes the array.
  for (int i = 0; i < cells; ++i) {
    std::snprintf(entry, sizeof entry, "vec2(%.9g, %.9g)%s", values[2 * i], values[2 * i + 1],
                  i + 1 < cells ? ((i + 1) % 4 == 0 ? ",\n" : ", ") : ");\n");
    text += entry;
  }
  // The index follows the row order of glReadPixels: q = (-32, -31) gives i = (0, 1) and so entry
  // 64. Cells outside the table take the nearest edge cell. The literals 32, 63 and 64 must change
  // together with kTableSize.
  text +=
      "vec2 cellhash(in vec2 q)\n"
      "{\n"
      "    ivec2 i = clamp(ivec2(q) + 32, 0, 63);\n"
      "    return kCellHashTable[64 * i.y + i.x];\n"
      "}\n";
  return text;
}

}  // namespace

std::string withCellHashTable(const std::string& unitText) {
  const size_t begin = unitText.find(kBegin);
  // Searched from begin onwards, so an end marker standing earlier in the text does not count.
  const size_t end = begin == std::string::npos ? std::string::npos : unitText.find(kEnd, begin);
  if (end == std::string::npos) return unitText;
  const std::vector<float> values = drawTable();
  if (values.empty()) return unitText;
  return unitText.substr(0, begin) + tableText(values) + unitText.substr(end + std::string(kEnd).size());
}

void useCellHashTable() {
  // The unit table holds pointers to text that lives as long as the program.
  static std::string text;
  text = withCellHashTable(embedded::passes_fractal);
  shaderUnit(Unit::Fractal).source = text.c_str();
}
