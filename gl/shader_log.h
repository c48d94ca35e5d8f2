// Compiles shaders and reports failed compiles and program links to the debug log with the
// GL info log.
// Needs the optional diagnostic entry points; without them it reports nothing.
#pragma once

#include <string>

#include "gl/gl_api.h"

// Creates a shader object of `stage` from the NUL-terminated `source` and compiles it; a
// failed compile is logged as logShaderCompileFailure does. Returns the object either way.
GLuint compileAndLogShader(GLenum stage, const char* source, const std::string& what);

// Whether `shader` compiled; true when the diagnostic entry points are missing (nothing
// can be told then).
bool shaderCompiled(GLuint shader);

// If `shader` failed to compile: "shader compile failed: <what>" and its info log.
void logShaderCompileFailure(GLuint shader, const std::string& what);

// If `program` failed to link: "program link failed: <what>" and its info log.
void logProgramLinkFailure(GLuint program, const std::string& what);
