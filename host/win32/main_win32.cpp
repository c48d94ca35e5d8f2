// The process entry on Windows: a GUI program without a console that takes no command line.
#include <windows.h>

#include "audio/playback.h"
#include "audio/win32/audio_device_waveout.h"
#include "base/debug_log.h"
#include "base/fatal_error.h"
#include "host/demo_entry.h"
#include "host/window_titles.h"

namespace {

// A fatal message in a message box. The desktop's display mode and the cursor come back
// first, so the box can be read and dismissed even when the failure came after the switch
// to the presentation's mode.
void showMessageBox(const char* message) {
  ChangeDisplaySettingsA(nullptr, 0);
  ShowCursor(TRUE);
  MessageBoxA(nullptr, message, kMessageBoxTitle, MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

// Shader failures also reach a debugger: a GUI program has no console for standard error.
void writeToDebugger(const char* text) { OutputDebugStringA(text); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Window sizes and the display mode are in physical pixels: without this, a desktop with
  // scaled text would stretch a smaller back buffer over the chosen resolution.
  SetProcessDPIAware();
  setFatalMessagePresenter(showMessageBox);
  setDebugLogSink(writeToDebugger);
  setAudioDevice(waveOutAudioDevice());
  return runDemo();
}
