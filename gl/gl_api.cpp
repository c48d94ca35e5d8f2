#include "gl/gl_api.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/fatal_error.h"

GlEntryPoints gl = {};

namespace {

struct EntrySlot {
  const char* name;
  void** slot;
};

// Lookup order: the fifteen required entry points, then the optional diagnostics.
const EntrySlot kEntrySlots[] = {
    {"glCreateShader", reinterpret_cast<void**>(&gl.createShader)},
    {"glCreateProgram", reinterpret_cast<void**>(&gl.createProgram)},
    {"glShaderSource", reinterpret_cast<void**>(&gl.shaderSource)},
    {"glCompileShader", reinterpret_cast<void**>(&gl.compileShader)},
    {"glAttachShader", reinterpret_cast<void**>(&gl.attachShader)},
    {"glLinkProgram", reinterpret_cast<void**>(&gl.linkProgram)},
    {"glUseProgram", reinterpret_cast<void**>(&gl.useProgram)},
    {"glGetUniformLocation", reinterpret_cast<void**>(&gl.getUniformLocation)},
    {"glUniform2f", reinterpret_cast<void**>(&gl.uniform2f)},
    {"glUniform1f", reinterpret_cast<void**>(&gl.uniform1f)},
    {"glGenFramebuffers", reinterpret_cast<void**>(&gl.genFramebuffers)},
    {"glBindFramebuffer", reinterpret_cast<void**>(&gl.bindFramebuffer)},
    {"glFramebufferTexture2D", reinterpret_cast<void**>(&gl.framebufferTexture2D)},
    {"glActiveTexture", reinterpret_cast<void**>(&gl.activeTexture)},
    {"glUniform1i", reinterpret_cast<void**>(&gl.uniform1i)},
    {"glGetShaderiv", reinterpret_cast<void**>(&gl.getShaderiv)},
    {"glGetShaderInfoLog", reinterpret_cast<void**>(&gl.getShaderInfoLog)},
    {"glGetProgramiv", reinterpret_cast<void**>(&gl.getProgramiv)},
    {"glGetProgramInfoLog", reinterpret_cast<void**>(&gl.getProgramInfoLog)},
};

// wglGetProcAddress answers some failures with the small values 1, 2, 3 or -1.
bool isUsableAddress(void* p) {
  auto v = reinterpret_cast<std::intptr_t>(p);
  return p != nullptr && v != 1 && v != 2 && v != 3 && v != -1;
}

}  // namespace

const char* requiredGlEntryPointName(int i) {
  return (i >= 0 && i < kRequiredGlEntryPointCount) ? kEntrySlots[i].name : nullptr;
}

void loadGlEntryPoints(GlProcLookup lookup) {
  std::string missing;
  int index = 0;
  for (const EntrySlot& entry : kEntrySlots) {
    void* address = lookup(entry.name);
    *entry.slot = isUsableAddress(address) ? address : nullptr;
    if (*entry.slot == nullptr && index < kRequiredGlEntryPointCount) {
      missing += missing.empty() ? "" : ", ";
      missing += entry.name;
    }
    ++index;
  }
  if (!missing.empty()) {
    std::string message = "The graphics driver lacks OpenGL functions this program needs: " +
                          missing + ". An OpenGL 3.0 capable driver is required.";
    fatalError(message.c_str());
  }
}

GlVersion parseGlVersion(const char* versionString) {
  GlVersion version = {0, 0};
  if (versionString == nullptr) return version;
  // Skip a prefix such as "OpenGL ES " if present; desktop GL starts with the digits.
  const char* p = versionString;
  while (*p && (*p < '0' || *p > '9')) ++p;
  if (std::sscanf(p, "%d.%d", &version.major, &version.minor) != 2) return {0, 0};
  return version;
}

void requireCompatibilityGl30() {
  const char* versionString = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  GlVersion version = parseGlVersion(versionString);
  bool coreProfile = false;
  if (version.major > 3 || (version.major == 3 && version.minor >= 2)) {
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    coreProfile = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
  }
  if (version.major < 3 || coreProfile) {
    std::string message = std::string("An OpenGL 3.0 compatibility context is required; the driver gave ") +
                          (versionString ? versionString : "no context") + ".";
    fatalError(message.c_str());
  }
}
