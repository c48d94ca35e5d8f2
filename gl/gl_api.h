// OpenGL types, enumerants and the table of entry points beyond OpenGL 1.1.
// Code calls the usual GL names; those of the table are macros onto it, so the same
// render code runs with whatever context the platform (or a test) made current.
#pragma once

#if defined(_WIN32)
#include <windows.h>  // GL/gl.h needs APIENTRY and WINGDIAPI on Windows
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// Looks a GL entry point up by name in the current context; supplied by the platform.
using GlProcLookup = void* (*)(const char* name);

// The entry points the system looks up, in lookup order: X(pointer type, GL name, member of
// GlEntryPoints). The required ones first; the process cannot run without them.
#define GL_REQUIRED_ENTRY_POINTS(X)                                  \
  X(PFNGLCREATESHADERPROC, glCreateShader, createShader)             \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram, createProgram)          \
  X(PFNGLSHADERSOURCEPROC, glShaderSource, shaderSource)             \
  X(PFNGLCOMPILESHADERPROC, glCompileShader, compileShader)          \
  X(PFNGLATTACHSHADERPROC, glAttachShader, attachShader)             \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram, linkProgram)                \
  X(PFNGLUSEPROGRAMPROC, glUseProgram, useProgram)                   \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation, getUniformLocation) \
  X(PFNGLUNIFORM2FPROC, glUniform2f, uniform2f)                      \
  X(PFNGLUNIFORM1FPROC, glUniform1f, uniform1f)                      \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers, genFramebuffers)    \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer, bindFramebuffer)    \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D, framebufferTexture2D) \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture, activeTexture)          \
  X(PFNGLUNIFORM1IPROC, glUniform1i, uniform1i)

// Diagnostics for the debug log; optional (null when the lookup fails).
#define GL_OPTIONAL_ENTRY_POINTS(X)                                  \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv, getShaderiv)                \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog, getShaderInfoLog) \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv, getProgramiv)             \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog, getProgramInfoLog)

#define GL_ENTRY_POINT_MEMBER(type, name, member) type member;
struct GlEntryPoints {
  GL_REQUIRED_ENTRY_POINTS(GL_ENTRY_POINT_MEMBER)
  GL_OPTIONAL_ENTRY_POINTS(GL_ENTRY_POINT_MEMBER)
};
#undef GL_ENTRY_POINT_MEMBER

// The one table of the process, filled by loadGlEntryPoints.
extern GlEntryPoints gl;

// Number of entry points the system cannot do without (the first members of GlEntryPoints).
#define GL_ENTRY_POINT_ONE(type, name, member) +1
inline constexpr int kRequiredGlEntryPointCount = 0 GL_REQUIRED_ENTRY_POINTS(GL_ENTRY_POINT_ONE);
#undef GL_ENTRY_POINT_ONE

// Name of required entry point i (0 .. kRequiredGlEntryPointCount - 1), in lookup order.
const char* requiredGlEntryPointName(int i);

// Looks every entry point up with `lookup`, in order, and stores it. A required entry point
// that is missing ends the process through fatalError, naming it.
void loadGlEntryPoints(GlProcLookup lookup);

// Ends the process through fatalError unless the current context reports GL 3.0 or later
// and is not a core profile (the system draws immediate-mode quads).
void requireCompatibilityGl30();

// Parses the "major.minor" at the start of a GL_VERSION string; {0, 0} when unreadable.
struct GlVersion {
  int major;
  int minor;
};
GlVersion parseGlVersion(const char* versionString);

// Calls by the usual names go through the table (a preprocessor definition cannot be made by
// the lists above; gl_api.cpp checks at compile time that each of these is its list entry).
#define glCreateShader gl.createShader
#define glCreateProgram gl.createProgram
#define glShaderSource gl.shaderSource
#define glCompileShader gl.compileShader
#define glAttachShader gl.attachShader
#define glLinkProgram gl.linkProgram
#define glUseProgram gl.useProgram
#define glGetUniformLocation gl.getUniformLocation
#define glUniform2f gl.uniform2f
#define glUniform1f gl.uniform1f
#define glGenFramebuffers gl.genFramebuffers
#define glBindFramebuffer gl.bindFramebuffer
#define glFramebufferTexture2D gl.framebufferTexture2D
#define glActiveTexture gl.activeTexture
#define glUniform1i gl.uniform1i
#define glGetShaderiv gl.getShaderiv
#define glGetShaderInfoLog gl.getShaderInfoLog
#define glGetProgramiv gl.getProgramiv
#define glGetProgramInfoLog gl.getProgramInfoLog
