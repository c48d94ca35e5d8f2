// Which scene draws at a given time, with which program, and the time the scene sees.
#pragma once

#include "base/scene_times.h"
#include "render/shader_registry.h"

struct SceneEntry {
  const char* name;  // as the launcher lists it
  double startTime;  // seconds; also where playback starts for this scene
  int program;       // program table index
};

inline constexpr SceneEntry kSceneTimeline[kSceneCount] = {
    {kSceneTimes[0].name, kSceneTimes[0].startTime, kLeafProgram},
    {kSceneTimes[1].name, kSceneTimes[1].startTime, kVortexProgram},
    {kSceneTimes[2].name, kSceneTimes[2].startTime, kFractalProgram},
};

struct SceneChoice {
  int sceneIndex;    // row of the timeline
  int program;       // program to draw with
  double sceneTime;  // t minus the scene's start, still in double precision
};

// The scene of global time t: the last row whose start is at or before t (the first row
// before its start too): Leaf while t < 28.2, Vortex while t < 70, Fractal after.
SceneChoice chooseScene(double t);
