/*
 * Checks that chooseScene maps a time to a scene, its program and the time since that scene's
 * start, and that the timeline table holds the expected names and starts. A start time belongs to
 * the scene it opens; a negative time stays with the first scene and keeps its sign.
 */
#include "render/scene_timeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TimelineCase {
  double t;
  int scene;
  int program;
  double sceneTime;
};

TEST(SceneTimeline, ChoosesTheSceneAndItsOwnTime) {
  const TimelineCase cases[] = {
      {0.0, 0, kLeafProgram, 0.0},
      {28.2, 0, kLeafProgram, 28.2},  // the double 28.2 lies below the single-precision switch
      {28.200000762939453, 1, kVortexProgram, 0.0},
      {69.999, 1, kVortexProgram, 69.999 - 28.200000762939453},
      {70.0, 2, kFractalProgram, 0.0},
      {100.0, 2, kFractalProgram, 30.0},
      {100.0000001, 2, kFractalProgram, 30.0000001},
      {-1.0, 0, kLeafProgram, -1.0},  // before the first start: the first scene
  };
  for (const TimelineCase& c : cases) {
    const SceneChoice choice = chooseScene(c.t);
    EXPECT_EQ(choice.sceneIndex, c.scene) << "t = " << c.t;
    EXPECT_EQ(choice.program, c.program) << "t = " << c.t;
    // The tolerance absorbs rounding in the expected differences yet is finer than the 1e-7 s step
    // past 100, so a scene time clamped to 30 would fail.
    EXPECT_NEAR(choice.sceneTime, c.sceneTime, 1e-9) << "t = " << c.t;
  }
}

TEST(SceneTimeline, HoldsTheVortexStartInSinglePrecision) {
  EXPECT_EQ(kSceneTimeline[1].startTime, 28.200000762939453);
  EXPECT_STREQ(kSceneTimeline[0].name, "Leaf");
  EXPECT_STREQ(kSceneTimeline[1].name, "Vortex Scene");
  EXPECT_STREQ(kSceneTimeline[2].name, "Fractal");
  EXPECT_EQ(kSceneTimeline[2].startTime, 70.0);
  EXPECT_EQ(chooseScene(28.200000762939453).sceneTime, 0.0);
}

}  // namespace
