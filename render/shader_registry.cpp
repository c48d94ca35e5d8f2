/*
 * Keeps the tables that tie GLSL texts to programs and turns them into GL objects. Enumeration
 * values index the unit, name and program tables directly, so their row order must match. Linking
 * drives the work: the desktop dialect compiles the listed units on demand and attaches them one
 * by one, while the other path joins their texts into one source. The link then refills the
 * program's uniform slots, from which later lookups are answered without asking GL.
 */
#include "render/shader_registry.h"

#include <string>
#include <vector>

#include "embedded_shaders.h"
#include "gl/glsl_dialect.h"
#include "gl/shader_log.h"

namespace {

constexpr GLenum kFrag = GL_FRAGMENT_SHADER;

}  // namespace

// Compares only the last enumerator with the count (29 and 30 - 1). Two swapped table rows would
// still build, and each unit would then get the other's text.
static_assert(static_cast<int>(Unit::Fractal) == kShaderUnitCount - 1, "one Unit per table row");

// In the order of the Unit enumeration.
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

// GLSL names of the uniforms, in the order of the Uniform enumeration.
constexpr const char* kUniformNames[kUniformCount] = {
    "iTime", "iResolution", "iProgress", "iFontWidth", "iChannel0", "iFont", "iFSAA", "iMosaicBounds",
    "iMosaicBoundsPass", "iFractalHashes",
};

// A slot of `uniform`, not yet looked up.
constexpr UniformSlot slot(Uniform uniform) {
  // The 0 is only a placeholder until linkProgram writes the looked-up location.
  return UniformSlot{0, uniform, kUniformNames[static_cast<int>(uniform)]};
}

using U = Unit;
constexpr Unit kLeafUnits[] = {U::Leaf};
constexpr Unit kVortexUnits[] = {U::Vortex};
constexpr Unit kLoadingUnits[] = {U::LoadingScreen};
// The pass's own unit has to stay first here and in kPostUnits: linkPassVariants takes entry 0 as
// the text to switch layers in and replaces that entry in its copy of the list.
constexpr Unit kHudUnits[] = {U::Hud,     U::Scale,     U::Rand,      U::LfNoise,    U::RShort,
                              U::RFloat,  U::DBox,      U::DCircle,   U::DLineSegment,
                              U::DRhomboid, U::DCircleSegment, U::Stroke, U::DGlyph,
                              U::DString, U::DFloat,    U::SmoothMin, U::DInt,       U::DTime,
                              U::AddWindow, U::DVoronoi, U::Hash22};
constexpr Unit kPostUnits[] = {U::Post,     U::Scale,  U::Rand, U::LfNoise, U::Stroke, U::DVoronoi,
                               U::Hash22,   U::Rot3,   U::DBox3, U::Add,    U::Normal};
constexpr Unit kFractalUnits[] = {U::Fractal};

using N = Uniform;
// Slot arrays are writable and separate for each program, even where two list the same uniforms,
// because every link stores that program's own locations in them.
UniformSlot leafSlots[] = {slot(N::Time), slot(N::Resolution)};
UniformSlot vortexSlots[] = {slot(N::Time), slot(N::Resolution)};
UniformSlot loadingSlots[] = {slot(N::Progress), slot(N::Resolution)};
UniformSlot hudSlots[] = {slot(N::FontWidth), slot(N::Time), slot(N::Resolution),
                          slot(N::Channel0),  slot(N::Font), slot(N::Fsaa)};
UniformSlot postSlots[] = {slot(N::Fsaa), slot(N::Resolution), slot(N::Channel0), slot(N::Time), slot(N::MosaicBounds),
                           slot(N::MosaicBoundsPass)};
UniformSlot fractalSlots[] = {slot(N::Time), slot(N::Resolution), slot(N::FractalHashes)};

// Taking the arrays by reference lets the counts be deduced: kPostUnits and postSlots give 11
// units and 6 slots.
template <size_t UnitCount, size_t SlotCount>
constexpr ShaderProgram programOf(const Unit (&units)[UnitCount], UniformSlot (&slots)[SlotCount]) {
  // Pass variants copy these lists into arrays of exactly these maximum sizes, so a longer list
  // would overrun them.
  static_assert(UnitCount <= kMaxProgramUnits, "a program lists more units than kMaxProgramUnits");
  static_assert(SlotCount <= kMaxProgramSlots, "a program has more uniform slots than kMaxProgramSlots");
  // Stores pointers to the arrays, not copies, so both must outlive the program.
  return ShaderProgram{0, static_cast<uint8_t>(UnitCount), static_cast<uint8_t>(SlotCount), units, slots};
}

// The unit files of a program, for the debug log.
std::string unitNames(const ShaderProgram& program, const ShaderUnit* units) {
  std::string names = "units";
  for (int i = 0; i < program.unitCount; ++i) {
    // The index goes into the table passed in, which may be longer than shaderUnits: pass variant
    // 5 has its entry unit at 30 + 5 = 35.
    names += std::string(" ") + units[static_cast<int>(program.unitList[i])].fileName;
  }
  return names;
}

}  // namespace

// Rows follow ProgramIndex, whose values index this table.
ShaderProgram shaderPrograms[kShaderProgramCount] = {
    programOf(kLeafUnits, leafSlots),       programOf(kVortexUnits, vortexSlots),
    programOf(kLoadingUnits, loadingSlots), programOf(kHudUnits, hudSlots),
    programOf(kPostUnits, postSlots),       programOf(kFractalUnits, fractalSlots),
};

void compileUnit(ShaderUnit& unit) {
  // The handle test is what lets programs share a unit: Rand, listed by both the HUD and the post
  // pass, is compiled for whichever links first.
  if (unit.handle != 0 || glslDialect() != GlslDialect::Desktop130) return;
  // The assembled string is a temporary that lives until the end of this statement, so its c_str()
  // stays valid throughout the call.
  unit.handle = compileAndLogShader(unit.stage, assembleGlslSource(unit.source, GlslDialect::Desktop130).c_str(),
                                    unit.fileName);
}

std::string assembledProgramSource(const ShaderProgram& program, const ShaderUnit* units, GlslDialect dialect) {
  std::vector<const char*> texts;
  for (int i = 0; i < program.unitCount; ++i) texts.push_back(units[static_cast<int>(program.unitList[i])].source);
  return assembleGlslSource(texts, dialect);
}

// The table in `units` must be the one that the program's unit list indexes.
void linkProgram(ShaderProgram& program, ShaderUnit* units) {
  // A relink makes a new object instead of reusing the old one; the changed handle is how
  // passVariant notices that a variant is out of date.
  GLuint object = glCreateProgram();
  if (glslDialect() == GlslDialect::Desktop130) {
    for (int i = 0; i < program.unitCount; ++i) {
      ShaderUnit& unit = units[static_cast<int>(program.unitList[i])];
      compileUnit(unit);
      glAttachShader(object, unit.handle);
    }
  } else {
    attachAssembledShaders(object, assembledProgramSource(program, units, glslDialect()), unitNames(program, units));
  }
  glLinkProgram(object);
  // Has to follow the link, which is what assigns uniform locations.
  for (int i = 0; i < program.uniformCount; ++i) {
    program.uniformSlots[i].location = glGetUniformLocation(object, program.uniformSlots[i].name);
  }
  // Stored before the link result is looked at, so a non-zero handle does not prove that the link
  // succeeded.
  program.handle = object;
  logProgramLinkFailure(object, unitNames(program, units));
}

const char* uniformName(Uniform uniform) { return kUniformNames[static_cast<int>(uniform)]; }

ShaderUnit& shaderUnit(Unit unit) { return shaderUnits[static_cast<int>(unit)]; }

// Before the first link this returns the placeholder 0, which looks like a real location, so link
// first.
GLint uniformLocation(const ShaderProgram& program, Uniform uniform) {
  for (int i = 0; i < program.uniformCount; ++i) {
    if (program.uniformSlots[i].uniform == uniform) return program.uniformSlots[i].location;
  }
  // GL silently ignores a glUniform call at location -1, so callers may pass this on unchecked.
  return -1;
}

void resetShaderRegistry() {
  // Without this, compileUnit would take the old context's handles for compiled shaders and skip
  // the units. Nothing is deleted in GL here, and the pass variants keep their own handles, which
  // resetPassVariants clears.
  for (ShaderUnit& unit : shaderUnits) unit.handle = 0;
  for (ShaderProgram& program : shaderPrograms) {
    program.handle = 0;
    for (int i = 0; i < program.uniformCount; ++i) program.uniformSlots[i].location = 0;
  }
}
