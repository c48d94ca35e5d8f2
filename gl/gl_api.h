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

struct GlEntryPoints {
  // The fifteen entry points the system needs, in lookup order.
  PFNGLCREATESHADERPROC createShader;
  PFNGLCREATEPROGRAMPROC createProgram;
  PFNGLSHADERSOURCEPROC shaderSource;
  PFNGLCOMPILESHADERPROC compileShader;
  PFNGLATTACHSHADERPROC attachShader;
  PFNGLLINKPROGRAMPROC linkProgram;
  PFNGLUSEPROGRAMPROC useProgram;
  PFNGLGETUNIFORMLOCATIONPROC getUniformLocation;
  PFNGLUNIFORM2FPROC uniform2f;
  PFNGLUNIFORM1FPROC uniform1f;
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D;
  PFNGLACTIVETEXTUREPROC activeTexture;
  PFNGLUNIFORM1IPROC uniform1i;
  // Diagnostics for the debug log; optional (null when the lookup fails).
  PFNGLGETSHADERIVPROC getShaderiv;
  PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
  PFNGLGETPROGRAMIVPROC getProgramiv;
  PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;
};

// The one table of the process, filled by loadGlEntryPoints.
extern GlEntryPoints gl;

// Number of entry points the system cannot do without (the first members of GlEntryPoints).
inline constexpr int kRequiredGlEntryPointCount = 15;

// Name of required entry point i (0 .. 14), in lookup order.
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
