/*
 * Carries out viewer actions as playback calls or as the run's end.
 */
#include "host/viewer_actions.h"

#include "audio/playback.h"
#include "base/process_exit.h"
#include "gl/gl_api.h"

void performViewerAction(ViewerAction action) {
  switch (action) {
    case ViewerAction::End:
      // No break is needed: endRun never returns, so control cannot fall through into the pause.
      endRun();
    case ViewerAction::TogglePause:
      togglePause();
      break;
    case ViewerAction::SeekBack:
      seekBy(-kSeekStep);
      break;
    case ViewerAction::SeekOn:
      seekBy(kSeekStep);
      break;
    case ViewerAction::ToStart:
      seekTo(0.0);
      break;
  }
}

void endRun() {
  glFinish();
  endProcess(0);
}
