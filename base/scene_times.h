// When each scene starts and when the production ends: the times the clock, the
// playback and the picture all agree on.
#pragma once

inline constexpr int kSceneCount = 3;

// 28.2 held as the nearest single-precision value, everywhere in the timeline.
inline constexpr double kVortexStart = static_cast<double>(28.2f);
inline constexpr double kFractalStart = 70.0;
inline constexpr double kEndTime = 100.0;

struct SceneTime {
  const char* name;  // as the launcher lists it
  double startTime;  // seconds; also where playback starts for this scene
};

inline constexpr SceneTime kSceneTimes[kSceneCount] = {
    {"Leaf", 0.0},
    {"Vortex Scene", kVortexStart},
    {"Fractal", kFractalStart},
};
