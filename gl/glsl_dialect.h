// The GLSL the current GL takes, and the unit texts put into it. Every unit is written in
// GLSL 1.30 (with or without its own version line); the assembly gives all units of one
// program the same version line, and for OpenGL ES 3.00 (WebGL 2) a preamble of default
// precisions and the fragment output, and joins a program's units into one source, since
// WebGL attaches one shader per stage.
#pragma once

#include <string>
#include <vector>

#include "gl/gl_api.h"

enum class GlslDialect {
  Desktop130,  // desktop OpenGL 3.0: one shader object per unit, no vertex shader
  Es300,       // OpenGL ES 3.00: one fragment source per program, and a vertex shader
};

// The dialect of the process; Desktop130 unless the platform entry sets another.
GlslDialect glslDialect();
void setGlslDialect(GlslDialect dialect);

// The units' texts as one source of `dialect`: its version line and preamble, then each
// text without its own version line, line numbers kept (#line, source string = the text's
// index). A text's own macros are undefined after it, so that they reach no later text;
// a top-level uniform or const line already declared by an earlier text is left out (the
// same declaration twice is an error in one source).
std::string assembleGlslSource(const std::vector<const char*>& texts, GlslDialect dialect);

// One unit's text as a source of `dialect`.
std::string assembleGlslSource(const char* text, GlslDialect dialect);

// The vertex shader of the full-screen quad for Es300: attribute 0 is the position in
// clip space (x, y). Empty for Desktop130, which draws through the fixed-function path.
const char* quadVertexSource(GlslDialect dialect);

// The attribute index of the quad's position.
inline constexpr GLuint kQuadPositionAttribute = 0;

// Compiles `fragmentSource` (already assembled), and in Es300 the quad's vertex shader,
// and attaches them to `program`; failed compiles go to the debug log under `what`.
void attachAssembledShaders(GLuint program, const std::string& fragmentSource, const std::string& what);
