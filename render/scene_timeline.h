// Which scene draws at a given time, and the time the scene sees.
#pragma once

#include "render/shader_registry.h"

struct SceneEntry {
  const char* name;  // as the launcher lists it
  double startTime;  // seconds; also where playback starts for this scene
  int program;       // program table index
};

inline constexpr int kSceneCount = 3;

// 28.2 held as the nearest single-precision value, everywhere in the timeline.
inline constexpr double kVortexStart = static_cast<double>(28.2f);
inline constexpr double kFractalStart = 70.0;
inline constexpr double kEndTime = 100.0;

inline constexpr SceneEntry kSceneTimeline[kSceneCount] = {
    {"Leaf", 0.0, kLeafProgram},
    {"Vortex Scene", kVortexStart, kVortexProgram},
    {"Fractal", kFractalStart, kFractalProgram},
};

struct SceneChoice {
  int sceneIndex;    // row of the timeline
  int program;       // program to draw with
  double sceneTime;  // t minus the scene's start, still in double precision
};

// The scene of global time t: Leaf while t < 28.2, Vortex while t < 70, Fractal after.
SceneChoice chooseScene(double t);
