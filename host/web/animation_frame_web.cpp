#include "host/web/animation_frame_web.h"

#include <emscripten.h>

// clang-format off
EM_ASYNC_JS(void, waitForNextAnimationFrame, (), {
  await new Promise(function(resolve) { requestAnimationFrame(function() { resolve(); }); });
});
// clang-format on

void waitForAnimationFrame() { waitForNextAnimationFrame(); }
