// The process entry on Linux.
#include <SDL.h>

#include "audio/linux/audio_device_sdl.h"
#include "audio/playback.h"
#include "base/fatal_error.h"
#include "host/demo_entry.h"
#include "host/window_titles.h"

namespace {

// Fatal messages also go to a message box, for viewers who started the program from a desktop.
void showMessageBox(const char* message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kMessageBoxTitle, message, nullptr);
}

}  // namespace

int main(int, char**) {
  setFatalMessagePresenter(showMessageBox);
  // Interrupt and terminate signals keep their usual effect instead of becoming quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  setAudioDevice(&sdlAudioDevice());
  return runDemo();
}
