/*
 * Holds the run's settings; side and frame count change together: 256 gives 65536.
 */
#include "base/run_settings.h"

RunSettings runSettings;

void setSoundBlockSide(RunSettings& settings, int32_t side) {
  settings.soundTextureSize = static_cast<float>(side);
  settings.samplesPerBlock = soundBlockFrames(side);
}
