// Reports failed shader compiles and program links to the debug log with the GL info log.
// Needs the optional diagnostic entry points; without them it reports nothing.
#pragma once

#include <string>

#include "gl/gl_api.h"

// If `shader` failed to compile: "shader compile failed: <what>" and its info log.
void logShaderCompileFailure(GLuint shader, const std::string& what);

// If `program` failed to link: "program link failed: <what>" and its info log.
void logProgramLinkFailure(GLuint program, const std::string& what);
