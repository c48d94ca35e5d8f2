// The 30 fragment-shader units and the 6 programs linked from them. A unit is compiled at
// most once and its shader object attached to every program that lists it; after each
// link the program's uniform locations are looked up once, in slot order, and kept.
#pragma once

#include <cstdint>

#include "render/gl_api.h"

struct ShaderUnit {
  GLuint handle;         // shader object; 0 until compiled
  GLenum stage;          // GL_FRAGMENT_SHADER for every unit
  const char* source;    // NUL-terminated GLSL text, part of the program image
  const char* fileName;  // where the text comes from, for the debug log
};

struct UniformSlot {
  GLint location;    // -1 when the linked program has no such active uniform; 0 before a link
  const char* name;  // uniform name
};

struct ShaderProgram {
  GLuint handle;             // program object; 0 until linked
  uint8_t unitCount;
  uint8_t uniformCount;
  const uint16_t* unitList;  // indices into the unit table, in attach order
  UniformSlot* uniformSlots; // rewritten by every link
};

inline constexpr int kShaderUnitCount = 30;
inline constexpr int kShaderProgramCount = 6;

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

// Compiles the unit unless it already has a shader object. A failed compile is written to
// the debug log (standard error) with the unit's file name and the GL info log; the unit
// keeps its handle either way.
void compileUnit(ShaderUnit& unit);

// Creates a new program object, compiles (once) and attaches the listed units in order,
// links, looks every slot's location up in slot order and stores the new handle. A failed
// link is written to the debug log; the system goes on.
void linkProgram(ShaderProgram& program, ShaderUnit* units);

// The stored location of the uniform `name` in `program`'s slots; -1 if it has no such slot.
GLint uniformLocation(const ShaderProgram& program, const char* name);

// Forgets every handle and location (back to 0), for tools and tests that start again on a
// fresh GL context. The production never calls it.
void resetShaderRegistry();
