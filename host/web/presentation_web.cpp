// The presentation in a page: a canvas of the run's size (scaled by the page to fit, full
// screen through the Fullscreen API from "Offend!"), a WebGL 2 context, and the keys and
// mouse buttons of the desktop.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <deque>

#include "base/fatal_error.h"
#include "gl/gl_api.h"
#include "host/presentation.h"
#include "host/viewer_actions.h"
#include "host/web/animation_frame_web.h"

namespace {

// The page's events since the last swapAndPoll, in order, as the viewer's actions.
std::deque<ViewerAction> pending;

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  const char* key = event->key;
  auto is = [key](const char* name) { return __builtin_strcmp(key, name) == 0; };
  if (is("Escape")) {
    pending.push_back(ViewerAction::End);
  } else if (is(" ")) {
    pending.push_back(ViewerAction::TogglePause);  // auto-repeats toggle too, as on the desktop
  } else if (is("ArrowLeft")) {
    pending.push_back(ViewerAction::SeekBack);
  } else if (is("ArrowRight")) {
    pending.push_back(ViewerAction::SeekOn);
  } else if (is("Home")) {
    pending.push_back(ViewerAction::ToStart);
  } else {
    return EM_FALSE;
  }
  return EM_TRUE;  // the page does not scroll on these keys
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* event, void*) {
  if (event->button != 2) return EM_FALSE;
  pending.push_back(ViewerAction::End);
  return EM_TRUE;
}

}  // namespace

void openPresentation(const RunSettings& settings) {
  EM_ASM({ ombrePage.showCanvas($0, $1); }, settings.width, settings.height);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0) fatalError("This browser gives the page no WebGL 2 context.");
  emscripten_webgl_make_context_current(context);
  loadGlEntryPoints(emscripten_webgl_get_proc_address);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKeyDown);
  emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, onMouseDown);
}

int swapAndPoll() {
  EM_ASM({ ombrePage.pictureDrawn(); });
  waitForAnimationFrame();
  while (!pending.empty()) {
    const ViewerAction action = pending.front();
    pending.pop_front();
    performViewerAction(action);
  }
  return 1;
}
