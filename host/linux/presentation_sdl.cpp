// The presentation on Linux: an SDL2 borderless window with a double-buffered GL 3.0
// compatibility context, full screen. When the display offers the run's mode it switches to
// it; otherwise the window covers the whole display and the picture, still drawn at the
// run's size, is scaled onto it with its aspect kept and black bars beside it; a switched
// mode is given back on every ending the process lives through. A window
// destroyed by another X client ends the process as a close does; a lost display connection
// ends it with its own exit code.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <string>

#include "base/fatal_error.h"
#include "base/process_exit.h"
#include "gl/gl_api.h"
#include "gl/shared_gl_contexts.h"
#include "gl/window_framebuffer.h"
#include "host/linux/desktop_mode.h"
#include "host/linux/lost_display_connection.h"
#include "host/presentation.h"
#include "host/viewer_actions.h"
#include "host/window_titles.h"

namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
Window xWindow = 0;                  // the window's X id, when SDL draws through X11
bool windowDestroyed = false;        // set from the event watch, during an event pump

// The run's picture when it is scaled onto a larger window: drawn here, shown by a blit.
struct ScaledPicture {
  GLuint framebuffer = 0;
  GLuint texture = 0;
  int width = 0;
  int height = 0;
  PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
};
ScaledPicture scaled;

void* lookUpGlFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

// Switches the display to exactly width x height when the display offers that mode.
bool switchDisplayMode(int width, int height) {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_DisplayMode wanted = {};
  wanted.w = width;
  wanted.h = height;
  SDL_DisplayMode closest = {};
  if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr) return false;
  if (closest.w != width || closest.h != height) return false;
  if (SDL_SetWindowDisplayMode(window, &closest) != 0) return false;
  // The mode holds only while the process runs: every ending gives the desktop its own back.
  if (rememberDesktopMode(nullptr)) setProcessEndHook(restoreDesktopMode);
  return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

// The window at the display's size (which holds without a window manager too), then
// full screen on the desktop as it is.
void coverDesktop() {
  SDL_DisplayMode desktop = {};
  if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &desktop) == 0) {
    SDL_SetWindowSize(window, desktop.w, desktop.h);
  }
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The framebuffer of the run's size that the loading screen and the HUD pass draw into.
void createScaledPicture(int width, int height) {
  scaled.blit = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
  if (scaled.blit == nullptr) return;  // the picture then stays at the window's corner
  scaled.width = width;
  scaled.height = height;
  glGenTextures(1, &scaled.texture);
  glBindTexture(GL_TEXTURE_2D, scaled.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &scaled.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, scaled.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaled.texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  setWindowFramebuffer(scaled.framebuffer);
}

// Black bars and the picture scaled to the largest rectangle of its aspect that fits the
// window, centred.
void showScaledPicture() {
  int windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
  const double scale = std::min(static_cast<double>(windowWidth) / scaled.width,
                                static_cast<double>(windowHeight) / scaled.height);
  const int width = static_cast<int>(scaled.width * scale + 0.5);
  const int height = static_cast<int>(scaled.height * scale + 0.5);
  const int x = (windowWidth - width) / 2, y = (windowHeight - height) / 2;
  // A scissor left on by a pass would clip the clear and the blit.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  scaled.blit(0, 0, scaled.width, scaled.height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
              GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

// Another client destroyed the window (no close request first): SDL reports no window event
// for that, so the X event itself is watched for as SDL queues it.
int SDLCALL watchForDestroyedWindow(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || event->syswm.msg->subsystem != SDL_SYSWM_X11) return 1;
  const XEvent& xEvent = event->syswm.msg->msg.x11.event;
  if (xEvent.type == DestroyNotify && xEvent.xdestroywindow.window == xWindow) windowDestroyed = true;
  return 1;
}

XErrorHandler previousErrorHandler = nullptr;

// A request on the destroyed window fails with BadWindow or BadDrawable. Software GL asks the
// window's size before it draws the first image after a swap; with the window gone it gets no
// size and would draw with whatever it had, so the first request that fails on the window ends
// the run here, before that draw, as a close does (the destroy notice may still be on its way
// while a loading step runs). Other errors go where they went before.
int onXError(Display* display, XErrorEvent* error) {
  if (xWindow != 0 && error->resourceid == xWindow &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    endProcess(0);
  }
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

// Contexts sharing the presentation's objects, each with a hidden window of its own and the
// presentation's GL attributes, so that its window framebuffer has the same format and its
// draws never reach the shown window.
struct SharedContext {
  SDL_Window* window;
  SDL_GLContext context;
};
constexpr int kMaxSharedContexts = 8;
SharedContext sharedContexts[kMaxSharedContexts];
int sharedContextCount = 0;

void* createSharedContext() {
  if (sharedContextCount == kMaxSharedContexts) return nullptr;
  SDL_Window* hidden = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (hidden == nullptr) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext shared = SDL_GL_CreateContext(hidden);  // current on this thread if made
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GL_MakeCurrent(window, context);
  if (shared == nullptr) {
    SDL_DestroyWindow(hidden);
    return nullptr;
  }
  SharedContext& made = sharedContexts[sharedContextCount++];
  made = {hidden, shared};
  return &made;
}

bool makeSharedContextCurrent(void* shared) {
  const SharedContext* made = static_cast<const SharedContext*>(shared);
  return SDL_GL_MakeCurrent(made->window, made->context) == 0;
}

// The worker's thread then ends: SDL's storage for it (its current window and context) is
// freed here, since only threads SDL made free it by themselves.
void releaseSharedContext(void* shared) {
  SDL_GL_MakeCurrent(static_cast<const SharedContext*>(shared)->window, nullptr);
  SDL_TLSCleanup();
}

const SharedGlContextMaker kSharedContextMaker = {createSharedContext, makeSharedContextCurrent,
                                                  releaseSharedContext};

void watchTheWindowFromOutside() {
  endOnLostDisplayConnection();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  xWindow = info.info.x11.window;
  previousErrorHandler = XSetErrorHandler(onXError);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(watchForDestroyedWindow, nullptr);
}

}  // namespace

void openPresentation(const RunSettings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string message = std::string("Cannot open a window: ") + SDL_GetError();
    fatalError(message.c_str());
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  window = SDL_CreateWindow(kPresentationTitle, 0, 0, settings.width,
                            settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    std::string message = std::string("Cannot open a window with OpenGL: ") + SDL_GetError();
    fatalError(message.c_str());
  }
  // Without the run's mode: the whole display, the picture scaled onto it.
  const bool modeSwitched = switchDisplayMode(settings.width, settings.height);
  if (!modeSwitched) coverDesktop();

  context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    std::string message = std::string("An OpenGL 3.0 compatibility context is required: ") + SDL_GetError();
    fatalError(message.c_str());
  }
  SDL_GL_MakeCurrent(window, context);
  requireCompatibilityGl30();
  loadGlEntryPoints(lookUpGlFunction);
  if (!modeSwitched) createScaledPicture(settings.width, settings.height);
  SDL_ShowCursor(SDL_DISABLE);
  // Keys reach the window without a window manager to give it the focus as well.
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
  watchTheWindowFromOutside();
  setSharedGlContextMaker(&kSharedContextMaker);
}

namespace {

// Ends the run whose window another client destroyed, as a close does.
[[noreturn]] void endWithoutWindow() { endRun(); }

// The viewer's keys; Space and the seeks auto-repeat.
void performKeyAction(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      performViewerAction(ViewerAction::End);
      break;
    case SDLK_SPACE:
      performViewerAction(ViewerAction::TogglePause);
      break;
    case SDLK_LEFT:
      performViewerAction(ViewerAction::SeekBack);
      break;
    case SDLK_RIGHT:
      performViewerAction(ViewerAction::SeekOn);
      break;
    case SDLK_HOME:
      performViewerAction(ViewerAction::ToStart);
      break;
    default:
      break;
  }
}

}  // namespace

int swapAndPoll() {
  // A window destroyed since the last poll (a loading step runs for seconds) takes no more
  // images: the pending events are read first.
  SDL_PumpEvents();
  if (windowDestroyed) endWithoutWindow();
  if (scaled.framebuffer != 0) showScaledPicture();
  SDL_GL_SwapWindow(window);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (windowDestroyed) endWithoutWindow();
    switch (event.type) {
      case SDL_KEYDOWN:
        performKeyAction(event.key.keysym.sym);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_RIGHT) performViewerAction(ViewerAction::End);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) performViewerAction(ViewerAction::End);
        break;
      case SDL_QUIT:
        // A quit request: the events behind it stay queued for the next call. The loader
        // drops it and the main loop ends on it.
        return 0;
      default:
        break;
    }
  }
  return 1;
}
