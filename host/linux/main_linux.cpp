// The process entry on Linux.
#include <SDL.h>

#include "audio/linux/audio_device_sdl.h"
#include "audio/playback.h"
#include "base/fatal_error.h"
#include "base/process_exit.h"
#include "host/demo_entry.h"
#include "host/linux/stop_signal_watch.h"
#include "host/window_titles.h"

namespace {

// Fatal messages also go to a message box, for viewers who started the program from a desktop.
void showMessageBox(const char* message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kMessageBoxTitle, message, nullptr);
}

}  // namespace

int main(int, char**) {
  // Ctrl+C and SIGTERM give the display mode back before they end the process.
  watchStopSignals();
  setFatalMessagePresenter(showMessageBox);
  // Interrupt and terminate signals keep their usual effect (after the watcher gave the
  // display mode back) instead of becoming quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  setAudioDevice(&sdlAudioDevice());
  // A quit request ends the run here: through the same ending as every other.
  endProcess(runDemo());
}
