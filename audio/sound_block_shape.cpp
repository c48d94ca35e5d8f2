/*
 * Turns a block side into target size and block count, keeping width * rows equal to frames.
 */
#include "audio/sound_block_shape.h"

#include "audio/sound_format.h"
#include "base/run_settings.h"

namespace {

constexpr int32_t kStripWidth = 1024;  // sixteen tiles across

}  // namespace

SoundBlockShape soundBlockShapeFor(int32_t side) {
  if (side <= 0) return {};
  SoundBlockShape shape;
  shape.side = side;
  shape.frames = side * side;
  // Only sides that are multiples of 32 divide evenly: 128 gives 1024 x 16, while 100 stays
  // square.
  const bool strip = side < 256 && shape.frames % kStripWidth == 0;
  shape.width = strip ? kStripWidth : side;
  shape.rows = shape.frames / shape.width;
  // At side 512, 4410000 / 262144 + 1 is about 17.8, truncated to 17 blocks.
  shape.count = static_cast<int32_t>(kSoundSampleRate * kSoundDuration / shape.frames + 1.0);
  shape.totalFrames = shape.count * shape.frames;
  return shape;
}

SoundBlockShape soundBlockShapeOf(const RunSettings& settings) {
  return soundBlockShapeFor(static_cast<int32_t>(settings.soundTextureSize));
}
