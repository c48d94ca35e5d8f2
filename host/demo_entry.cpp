#include "host/demo_entry.h"

#include "audio/playback.h"
#include "host/presentation.h"
#include "host/run_settings.h"
#include "render/frame_pipeline.h"
#include "render/loader.h"

int runDemo() {
  // The launcher joins here; until then the run uses the default settings.
  openPresentation(runSettings);
  runLoader();
  startPlayback(runSettings.sceneIndex);
  int running = swapAndPoll();
  while (running != 0) {
    setFrameTime(readClock());
    drawFrame();
    running = swapAndPoll();
  }
  return running;
}
