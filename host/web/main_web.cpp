// The process entry in a browser page: the shaders in GLSL ES 3.00, fatal messages shown in
// the page, the sound through WebAudio. The debug log needs no sink: standard error is the
// browser's console (and the page's log) already.
#include <emscripten.h>

#include "audio/playback.h"
#include "audio/web/audio_device_web.h"
#include "base/fatal_error.h"
#include "gl/glsl_dialect.h"
#include "host/demo_entry.h"

namespace {

void showFatalMessage(const char* message) {
  EM_ASM({ ombrePage.showFatal(UTF8ToString($0)); }, message);
}

}  // namespace

int main() {
  setGlslDialect(GlslDialect::Es300);
  setFatalMessagePresenter(showFatalMessage);
  setAudioDevice(&webAudioDevice());
  return runDemo();
}
