/*
 * Picks target dimensions that hold exactly side * side pixels.
 */
#include "audio/sound_target_shape.h"

namespace {

constexpr int kStripWidth = 1024;  // sixteen tiles across

}  // namespace

SoundTargetShape soundTargetShapeFor(int side) {
  if (side >= 256 || side <= 0) return {side, side};
  const int frames = side * side;
  // 100 * 100 would leave a partial row, so it stays square.
  if (frames % kStripWidth != 0) return {side, side};
  return {kStripWidth, frames / kStripWidth};
}
