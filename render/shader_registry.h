// The 30 fragment-shader units and the 6 programs linked from them. A unit is compiled at
// most once and its shader object attached to every program that lists it; after each
// link the program's uniform locations are looked up once, in slot order, and kept.
#pragma once

#include <cstdint>

#include <string>

#include "gl/gl_api.h"
#include "gl/glsl_dialect.h"

struct ShaderUnit {
  GLuint handle;         // shader object; 0 until compiled
  GLenum stage;          // GL_FRAGMENT_SHADER for every unit
  const char* source;    // NUL-terminated GLSL text, part of the program image
  const char* fileName;  // where the text comes from, for the debug log
};

// The units of the unit table, in table order.
enum class Unit : uint16_t {
  Add, AddWindow, DBox, DBox3, DCircle, DCircleSegment, DFloat, DGlyph, DInt, DLineSegment,
  DRhomboid, DString, DTime, DVoronoi, Hash22, LfNoise, Normal, Rand, RFloat, Rot3,
  RShort, Scale, SmoothMin, Stroke, Leaf, Vortex, LoadingScreen, Hud, Post, Fractal,
};

// The uniforms the host sets on the visual programs.
enum class Uniform : uint8_t {
  Time, Resolution, Progress, FontWidth, Channel0, Font, Fsaa, MosaicBounds, MosaicBoundsPass, FractalHashes
};

inline constexpr int kUniformCount = static_cast<int>(Uniform::FractalHashes) + 1;

// The GLSL name of a uniform.
const char* uniformName(Uniform uniform);

struct UniformSlot {
  GLint location;    // -1 when the linked program has no such active uniform; 0 before a link
  Uniform uniform;   // which uniform the slot holds
  const char* name;  // its GLSL name
};

struct ShaderProgram {
  GLuint handle;             // program object; 0 until linked
  uint8_t unitCount;
  uint8_t uniformCount;
  const Unit* unitList;      // units of the unit table, in attach order
  UniformSlot* uniformSlots; // rewritten by every link
};

inline constexpr int kShaderUnitCount = 30;
inline constexpr int kShaderProgramCount = 6;

// The most units and uniform slots one program can have: each unit listed once, each
// uniform held by one slot (the program table is checked against these when it is built).
inline constexpr int kMaxProgramUnits = kShaderUnitCount;
inline constexpr int kMaxProgramSlots = kUniformCount;

// Program table indices.
enum ProgramIndex : int {
  kLeafProgram = 0,
  kVortexProgram = 1,
  kLoadingScreenProgram = 2,
  kHudProgram = 3,
  kPostProgram = 4,
  kFractalProgram = 5,
};

extern ShaderUnit shaderUnits[kShaderUnitCount];
extern ShaderProgram shaderPrograms[kShaderProgramCount];

// Compiles the unit unless it already has a shader object; every unit is compiled at the
// one version of assembleGlslSource (gl/glsl_dialect.h). In the Es300 dialect units are not
// compiled alone (a program is compiled from one source) and this does nothing. A failed compile is written to
// the debug log (standard error) with the unit's file name and the GL info log; the unit
// keeps its handle either way.
void compileUnit(ShaderUnit& unit);

// The listed units of `program` as one source of `dialect` (what Es300 compiles, and what
// a stricter compiler can be shown).
std::string assembledProgramSource(const ShaderProgram& program, const ShaderUnit* units, GlslDialect dialect);

// Creates a new program object, compiles (once) and attaches the listed units in order
// (Es300: their one assembled source and the quad's vertex shader),
// links, looks every slot's location up in slot order and stores the new handle. A failed
// link is written to the debug log; the system goes on.
void linkProgram(ShaderProgram& program, ShaderUnit* units);

// The unit table entry of `unit`.
ShaderUnit& shaderUnit(Unit unit);

// The stored location of `uniform` in `program`'s slots; -1 if it has no such slot.
GLint uniformLocation(const ShaderProgram& program, Uniform uniform);

// Forgets every handle and location (back to 0), for tools and tests that start again on a
// fresh GL context. The production never calls it.
void resetShaderRegistry();
