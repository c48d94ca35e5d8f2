#include "host/demo_entry.h"

#include "audio/playback.h"
#include "base/run_settings.h"
#include "host/launcher.h"
#include "host/presentation.h"
#include "host/software_gl_notice.h"
#include "render/frame_pipeline.h"
#include "render/loader.h"

int runDemo() {
  runLauncher();  // returns on "Offend!"; closing the form ends the process there
  openPresentation(runSettings);
  reportSoftwareGl(runSettings);
  runLoader();
  startPlayback(runSettings.sceneIndex);
  int running = swapAndPoll();
  // The frame follows the audio clock; drawFrame ends the process past the end time.
  while (running != 0) {
    setFrameTime(readClock());
    drawFrame();
    running = swapAndPoll();
  }
  return running;
}
