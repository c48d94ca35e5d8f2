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

// Lookup order: the required entry points, then the optional diagnostics.
#define GL_ENTRY_SLOT(type, name, member) {#name, reinterpret_cast<void**>(&gl.member)},
const EntrySlot kEntrySlots[] = {GL_REQUIRED_ENTRY_POINTS(GL_ENTRY_SLOT) GL_OPTIONAL_ENTRY_POINTS(GL_ENTRY_SLOT)};
#undef GL_ENTRY_SLOT

// Every GL name of the lists is defined onto its own member of the table (a missing or
// mistyped definition names the driver's own function, or nothing, and fails here).
#define GL_ENTRY_POINT_DEFINED(type, name, member) \
  static_assert(&name == &gl.member, #name " must be defined as gl." #member " in gl/gl_api.h");
GL_REQUIRED_ENTRY_POINTS(GL_ENTRY_POINT_DEFINED)
GL_OPTIONAL_ENTRY_POINTS(GL_ENTRY_POINT_DEFINED)
#undef GL_ENTRY_POINT_DEFINED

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
