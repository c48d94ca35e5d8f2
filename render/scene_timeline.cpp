/*
 * Finds a time's scene by scanning back from the last row, relying on ascending start times.
 */
#include "render/scene_timeline.h"

SceneChoice chooseScene(double t) {
  int index = kSceneCount - 1;
  while (index > 0 && t < kSceneTimeline[index].startTime) --index;
  const SceneEntry& scene = kSceneTimeline[index];
  return SceneChoice{index, scene.program, t - scene.startTime};
}
