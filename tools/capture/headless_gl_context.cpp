/*
 * Makes an OpenGL context through EGL on Mesa's surfaceless platform and keeps it, with its
 * display, config and pbuffer, in variables shared by the whole process. createHeadlessGlContext
 * comes first: it fills them, makes the pbuffer current and loads the GL entry points. The shared
 * contexts are built from the same display and config, and go to other code as a table of three
 * functions.
 */
#include "tools/capture/headless_gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string>

#include "gl/gl_api.h"
#include "gl/shared_gl_contexts.h"

namespace {

EGLDisplay display = EGL_NO_DISPLAY;
EGLConfig config = nullptr;
EGLContext context = EGL_NO_CONTEXT;
EGLSurface surface = EGL_NO_SURFACE;
int surfaceWidth = 0;
int surfaceHeight = 0;

void* lookUpGlFunction(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Returns false so that callers can write return fail(...). eglGetError gives the error of the
// latest EGL call on this thread and resets it, so this must run straight after the call that
// failed.
bool fail(std::string* error, const std::string& what) {
  if (error) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    *error = what + " (EGL error " + code + ")";
  }
  return false;
}

bool createContext(std::string* error) {
  // An extension function, so it is looked up at run time.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return fail(error, "EGL lacks eglGetPlatformDisplayEXT");
  display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail(error, "no surfaceless EGL display");
  if (!eglInitialize(display, nullptr, nullptr)) return fail(error, "eglInitialize failed");
  // EGL's current API is OpenGL ES until told otherwise, and eglCreateContext makes a context of
  // the current one; so this comes before it.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail(error, "EGL cannot bind desktop OpenGL");
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,   EGL_RED_SIZE,     8,
                                     EGL_GREEN_SIZE,   8,                EGL_BLUE_SIZE,
                                     8,                EGL_NONE};
  EGLint count = 0;
  // The call succeeds even when no config matches, so the count is tested too.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
    return fail(error, "no EGL config with pbuffers and desktop OpenGL");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                      EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return fail(error, "no OpenGL 3.0 context");
  return true;
}

// Contexts sharing the headless one's objects, each with a 1 x 1 pbuffer of the same config
// as its framebuffer 0.
struct SharedContext {
  EGLSurface surface;
  EGLContext context;
};
constexpr int kMaxSharedContexts = 8;
// A fixed array, so the pointers handed out as void* stay valid while more contexts are added.
SharedContext sharedContexts[kMaxSharedContexts];
int sharedContextCount = 0;

// Null when the headless context does not exist yet, when all 8 places are used, or when EGL
// refuses. Releasing a context does not free its place, so 8 is the limit for the whole process.
void* createSharedContext() {
  if (context == EGL_NO_CONTEXT || sharedContextCount == kMaxSharedContexts) return nullptr;
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                      EGL_NONE};
  const EGLContext shared = eglCreateContext(display, config, context, contextAttributes);
  if (shared == EGL_NO_CONTEXT) return nullptr;
  const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  const EGLSurface pbuffer = eglCreatePbufferSurface(display, config, pbufferAttributes);
  if (pbuffer == EGL_NO_SURFACE) {
    // The context is not yet in the array, so it is destroyed here or nothing would hold it.
    eglDestroyContext(display, shared);
    return nullptr;
  }
  SharedContext& made = sharedContexts[sharedContextCount++];
  made = {pbuffer, shared};
  return &made;
}

// Called on the thread that is to use the context, since a context is current per thread. The
// pointer must come from createSharedContext.
bool makeSharedContextCurrent(void* shared) {
  const SharedContext* made = static_cast<const SharedContext*>(shared);
  return eglMakeCurrent(display, made->surface, made->surface, made->context) == EGL_TRUE;
}

// The worker's thread then ends: EGL's state for it goes with it.
void releaseSharedContext(void*) {
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglReleaseThread();
}

const SharedGlContextMaker kSharedContextMaker = {createSharedContext, makeSharedContextCurrent,
                                                  releaseSharedContext};

}  // namespace

const SharedGlContextMaker* headlessSharedContextMaker() { return &kSharedContextMaker; }

bool createHeadlessGlContext(int width, int height, std::string* error) {
  if (context == EGL_NO_CONTEXT && !createContext(error)) return false;
  // The context outlives a change of size; only the pbuffer is replaced, so GL objects made before
  // stay usable.
  if (surface == EGL_NO_SURFACE || width != surfaceWidth || height != surfaceHeight) {
    const EGLint pbufferAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface next = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (next == EGL_NO_SURFACE) return fail(error, "cannot create a pbuffer");
    // The new pbuffer is made current before the old one is destroyed, so the context moves
    // straight from one to the other.
    if (!eglMakeCurrent(display, next, next, context)) return fail(error, "eglMakeCurrent failed");
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    surface = next;
    surfaceWidth = width;
    surfaceHeight = height;
    // Loaded only once the context is current.
    loadGlEntryPoints(lookUpGlFunction);
  }
  return true;
}

void* lookUpHeadlessGlFunction(const char* name) { return lookUpGlFunction(name); }
