// The process entry in a browser page: the shaders in GLSL ES 3.00, fatal messages shown in
// the page, debug log lines on the browser's console, the sound through WebAudio.
#include <emscripten.h>

#include "audio/playback.h"
#include "audio/web/audio_device_web.h"
#include "base/debug_log.h"
#include "base/fatal_error.h"
#include "gl/glsl_dialect.h"
#include "host/demo_entry.h"

namespace {

void showFatalMessage(const char* message) {
  EM_ASM({ ombrePage.showFatal(UTF8ToString($0)); }, message);
}

void writeToConsole(const char* text) {
  EM_ASM({ ombrePage.logLine(UTF8ToString($0)); }, text);
}

}  // namespace

int main() {
  setGlslDialect(GlslDialect::Es300);
  setFatalMessagePresenter(showFatalMessage);
  setDebugLogSink(writeToConsole);
  setAudioDevice(&webAudioDevice());
  return runDemo();
}
