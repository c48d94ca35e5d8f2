// The scenes' one table: each scene's name and when it starts, and when the production
// ends: the times the clock, the playback, the picture and the launcher all agree on.
#pragma once

inline constexpr int kSceneCount = 3;

inline constexpr double kEndTime = 100.0;

struct SceneTime {
  const char* name;  // as the launcher lists it
  double startTime;  // seconds; also where playback starts for this scene
};

inline constexpr SceneTime kSceneTimes[kSceneCount] = {
    {"Leaf", 0.0},
    {"Vortex Scene", static_cast<double>(28.2f)},  // 28.2 as the nearest single-precision value
    {"Fractal", 70.0},
};

// The starts rise, so the scene of a time is the last one started by then.
static_assert(kSceneTimes[0].startTime < kSceneTimes[1].startTime &&
              kSceneTimes[1].startTime < kSceneTimes[2].startTime && kSceneTimes[2].startTime < kEndTime);
