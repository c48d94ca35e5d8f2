#include "render/shader_registry.h"

#include <cstring>
#include <string>

#include "embedded_shaders.h"
#include "render/gl_diagnostics.h"

namespace {

constexpr GLenum kFrag = GL_FRAGMENT_SHADER;

}  // namespace

ShaderUnit shaderUnits[kShaderUnitCount] = {
    {0, kFrag, embedded::library_add, "shaders/library/add.glsl"},
    {0, kFrag, embedded::text_addwindow, "shaders/text/addwindow.glsl"},
    {0, kFrag, embedded::library_dbox, "shaders/library/dbox.glsl"},
    {0, kFrag, embedded::library_dbox3, "shaders/library/dbox3.glsl"},
    {0, kFrag, embedded::library_dcircle, "shaders/library/dcircle.glsl"},
    {0, kFrag, embedded::library_dcirclesegment, "shaders/library/dcirclesegment.glsl"},
    {0, kFrag, embedded::text_dfloat, "shaders/text/dfloat.glsl"},
    {0, kFrag, embedded::text_dglyph, "shaders/text/dglyph.glsl"},
    {0, kFrag, embedded::text_dint, "shaders/text/dint.glsl"},
    {0, kFrag, embedded::library_dlinesegment, "shaders/library/dlinesegment.glsl"},
    {0, kFrag, embedded::library_drhomboid, "shaders/library/drhomboid.glsl"},
    {0, kFrag, embedded::text_dstring, "shaders/text/dstring.glsl"},
    {0, kFrag, embedded::text_dtime, "shaders/text/dtime.glsl"},
    {0, kFrag, embedded::library_dvoronoi, "shaders/library/dvoronoi.glsl"},
    {0, kFrag, embedded::library_hash22, "shaders/library/hash22.glsl"},
    {0, kFrag, embedded::library_lfnoise, "shaders/library/lfnoise.glsl"},
    {0, kFrag, embedded::library_normal, "shaders/library/normal.glsl"},
    {0, kFrag, embedded::library_rand, "shaders/library/rand.glsl"},
    {0, kFrag, embedded::text_rfloat, "shaders/text/rfloat.glsl"},
    {0, kFrag, embedded::library_rot3, "shaders/library/rot3.glsl"},
    {0, kFrag, embedded::text_rshort, "shaders/text/rshort.glsl"},
    {0, kFrag, embedded::library_scale, "shaders/library/scale.glsl"},
    {0, kFrag, embedded::library_smoothmin, "shaders/library/smoothmin.glsl"},
    {0, kFrag, embedded::library_stroke, "shaders/library/stroke.glsl"},
    {0, kFrag, embedded::passes_leaf, "shaders/passes/leaf.glsl"},
    {0, kFrag, embedded::passes_vortex, "shaders/passes/vortex.glsl"},
    {0, kFrag, embedded::passes_loading_screen, "shaders/passes/loading_screen.glsl"},
    {0, kFrag, embedded::text_hud, "shaders/text/hud.glsl"},
    {0, kFrag, embedded::passes_post, "shaders/passes/post.glsl"},
    {0, kFrag, embedded::passes_fractal, "shaders/passes/fractal.glsl"},
};

namespace {

// Uniform names; the slots of all programs share these texts.
const char kITime[] = "iTime";
const char kIResolution[] = "iResolution";
const char kIProgress[] = "iProgress";
const char kIFontWidth[] = "iFontWidth";
const char kIChannel0[] = "iChannel0";
const char kIFont[] = "iFont";
const char kIFsaa[] = "iFSAA";

const uint16_t kLeafUnits[] = {24};
const uint16_t kVortexUnits[] = {25};
const uint16_t kLoadingUnits[] = {26};
const uint16_t kHudUnits[] = {27, 21, 17, 15, 20, 18, 2, 4, 9, 10, 5, 23, 7, 11, 6, 22, 8, 12, 1, 13};
const uint16_t kPostUnits[] = {28, 21, 17, 15, 23, 13, 14, 19, 3, 0, 16};
const uint16_t kFractalUnits[] = {29};

UniformSlot leafSlots[] = {{0, kITime}, {0, kIResolution}};
UniformSlot vortexSlots[] = {{0, kITime}, {0, kIResolution}};
UniformSlot loadingSlots[] = {{0, kIProgress}, {0, kIResolution}};
UniformSlot hudSlots[] = {{0, kIFontWidth}, {0, kITime},  {0, kIResolution},
                          {0, kIChannel0},  {0, kIFont},  {0, kIFsaa}};
UniformSlot postSlots[] = {{0, kIFsaa}, {0, kIResolution}, {0, kIChannel0}, {0, kITime}};
UniformSlot fractalSlots[] = {{0, kITime}, {0, kIResolution}};

template <size_t U, size_t S>
constexpr ShaderProgram programOf(const uint16_t (&units)[U], UniformSlot (&slots)[S]) {
  return ShaderProgram{0, static_cast<uint8_t>(U), static_cast<uint8_t>(S), units, slots};
}

// The unit files of a program, for the debug log.
std::string unitNames(const ShaderProgram& program, const ShaderUnit* units) {
  std::string names = "units";
  for (int i = 0; i < program.unitCount; ++i) names += std::string(" ") + units[program.unitList[i]].fileName;
  return names;
}

}  // namespace

ShaderProgram shaderPrograms[kShaderProgramCount] = {
    programOf(kLeafUnits, leafSlots),       programOf(kVortexUnits, vortexSlots),
    programOf(kLoadingUnits, loadingSlots), programOf(kHudUnits, hudSlots),
    programOf(kPostUnits, postSlots),       programOf(kFractalUnits, fractalSlots),
};

void compileUnit(ShaderUnit& unit) {
  if (unit.handle != 0) return;
  GLuint shader = glCreateShader(unit.stage);
  glShaderSource(shader, 1, &unit.source, nullptr);
  glCompileShader(shader);
  unit.handle = shader;
  logShaderCompileFailure(shader, unit.fileName);
}

void linkProgram(ShaderProgram& program, ShaderUnit* units) {
  GLuint object = glCreateProgram();
  for (int i = 0; i < program.unitCount; ++i) {
    ShaderUnit& unit = units[program.unitList[i]];
    compileUnit(unit);
    glAttachShader(object, unit.handle);
  }
  glLinkProgram(object);
  for (int i = 0; i < program.uniformCount; ++i) {
    program.uniformSlots[i].location = glGetUniformLocation(object, program.uniformSlots[i].name);
  }
  program.handle = object;
  logProgramLinkFailure(object, unitNames(program, units));
}

GLint uniformLocation(const ShaderProgram& program, const char* name) {
  for (int i = 0; i < program.uniformCount; ++i) {
    if (std::strcmp(program.uniformSlots[i].name, name) == 0) return program.uniformSlots[i].location;
  }
  return -1;
}

void resetShaderRegistry() {
  for (ShaderUnit& unit : shaderUnits) unit.handle = 0;
  for (ShaderProgram& program : shaderPrograms) {
    program.handle = 0;
    for (int i = 0; i < program.uniformCount; ++i) program.uniformSlots[i].location = 0;
  }
}
