#include "render/scene_timeline.h"

SceneChoice chooseScene(double t) {
  int index = 2;
  if (t < kVortexStart) {
    index = 0;
  } else if (t < kFractalStart) {
    index = 1;
  }
  const SceneEntry& scene = kSceneTimeline[index];
  return SceneChoice{index, scene.program, t - scene.startTime};
}
