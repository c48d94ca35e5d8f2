// The launcher as an HTML form: the same controls, lists and defaults as the desktop's,
// every change handed to handleLauncherCommand; it returns on "Offend!".
#include <emscripten.h>

#include "base/run_settings.h"
#include "host/launcher.h"
#include "host/launcher_logic.h"
#include "host/web/animation_frame_web.h"
#include "host/window_titles.h"

namespace {

bool offendPressed = false;

}  // namespace

// A command from the page's form: `selection` is the list's selected index (kNoSelection
// when none). Returns bit 0: set the Mute mark, bit 1: the mark's value, bit 2: close.
extern "C" EMSCRIPTEN_KEEPALIVE int launcherCommand(int controlId, int selection) {
  const LauncherCommandResult result = handleLauncherCommand(controlId, selection, runSettings);
  if (result.closeLauncher) offendPressed = true;
  return (result.setMuteMark ? 1 : 0) | (result.muteChecked ? 2 : 0) | (result.closeLauncher ? 4 : 0);
}

void runLauncher() {
  EM_ASM({ ombrePage.beginLauncher(UTF8ToString($0), $1, $2); }, kLauncherTitle, kLauncherWidth, kLauncherHeight);
  for (const LauncherControl& control : kLauncherControls) {
    EM_ASM({ ombrePage.addControl($0, UTF8ToString($1), $2, $3, $4, $5, $6); }, static_cast<int>(control.kind),
           control.text, control.x, control.y, control.width, control.height, control.controlId);
    if (control.kind != LauncherControlKind::ChoiceList) continue;
    for (int i = 0; i < control.optionCount; ++i) {
      EM_ASM({ ombrePage.addOption($0, UTF8ToString($1)); }, control.controlId,
             launcherOptionText(control.controlId, i));
    }
    EM_ASM({ ombrePage.selectOption($0, $1); }, control.controlId, control.defaultSelection);
    applyCreationAssignment(control.controlId, runSettings);
  }
  EM_ASM({ ombrePage.showLauncher(); });
  while (!offendPressed) waitForAnimationFrame();
}
