// When loading builds programs side by side: never with the driver's disk cache turned off
// (each context would build its own code), never without a maker of shared contexts.
#include "render/side_by_side_builds.h"

#include <gtest/gtest.h>

#include "gl/shared_gl_contexts.h"

namespace {

TEST(SideBySideBuilds, TheDiskCacheIsOffForTheDriversTrueValues) {
  struct Case {
    const char* shaderCacheDisable;
    const char* glslCacheDisable;
    bool off;
  };
  const Case cases[] = {
      {nullptr, nullptr, false}, {"true", nullptr, true}, {"TRUE", nullptr, true}, {"1", nullptr, true},
      {"yes", nullptr, true},    {"y", nullptr, true},    {"false", nullptr, false}, {"0", nullptr, false},
      {"", nullptr, false},      {nullptr, "true", true}, {"no", "1", true},        {"truely", nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(driverDiskCacheOff(c.shaderCacheDisable, c.glslCacheDisable), c.off)
        << (c.shaderCacheDisable ? c.shaderCacheDisable : "unset") << " / "
        << (c.glslCacheDisable ? c.glslCacheDisable : "unset");
  }
}

TEST(SideBySideBuilds, NothingStartsWithoutAMakerAndEveryBuildCountsAsDone) {
  setSharedGlContextMaker(nullptr);
  EXPECT_FALSE(startSideBySideBuilds());
  for (int build : {kSynthesizerBuild, warmUpBuild(0)}) {
    EXPECT_TRUE(sideBySideBuildDone(build));
    EXPECT_TRUE(waitForSideBySideBuild(build, 0.0));
  }
}

// A maker that cannot make a context: the loader's own steps keep the work.
void* noContext() { return nullptr; }
bool neverCurrent(void*) { return false; }
void releaseNothing(void*) {}
const SharedGlContextMaker kFailingMaker = {noContext, neverCurrent, releaseNothing};

TEST(SideBySideBuilds, NothingStartsWhenNoContextCanBeMade) {
  setSharedGlContextMaker(&kFailingMaker);
  EXPECT_FALSE(startSideBySideBuilds());
  EXPECT_TRUE(sideBySideBuildDone(kSynthesizerBuild));
  setSharedGlContextMaker(nullptr);
}

}  // namespace
