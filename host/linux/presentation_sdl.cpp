// The presentation on Linux: an SDL2 borderless window at the screen's top-left with a
// double-buffered GL 3.0 compatibility context.
#include <SDL.h>

#include <string>

#include "audio/playback.h"
#include "base/fatal_error.h"
#include "base/process_exit.h"
#include "gl/gl_api.h"
#include "host/presentation.h"
#include "host/window_titles.h"

namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;

void* lookUpGlFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

// Switches the display to exactly width x height when the display offers that mode;
// otherwise the window stays a borderless window of that size at the top-left corner.
void switchDisplayMode(int width, int height) {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_DisplayMode wanted = {};
  wanted.w = width;
  wanted.h = height;
  SDL_DisplayMode closest = {};
  if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr) return;
  if (closest.w != width || closest.h != height) return;
  if (SDL_SetWindowDisplayMode(window, &closest) != 0) return;
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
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
  switchDisplayMode(settings.width, settings.height);

  context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    std::string message = std::string("An OpenGL 3.0 compatibility context is required: ") + SDL_GetError();
    fatalError(message.c_str());
  }
  SDL_GL_MakeCurrent(window, context);
  requireCompatibilityGl30();
  loadGlEntryPoints(lookUpGlFunction);
  SDL_ShowCursor(SDL_DISABLE);
}

int swapAndPoll() {
  SDL_GL_SwapWindow(window);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) endProcess(0);
        if (event.key.keysym.sym == SDLK_SPACE) togglePause();  // auto-repeats toggle too
        // Seeking, in play and in pause; auto-repeats seek on.
        if (event.key.keysym.sym == SDLK_LEFT) seekBy(-kSeekStep);
        if (event.key.keysym.sym == SDLK_RIGHT) seekBy(kSeekStep);
        if (event.key.keysym.sym == SDLK_HOME) seekTo(0.0);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_RIGHT) endProcess(0);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) endProcess(0);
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
