#include "base/load_progress.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadProgress, UnitAndProgramStepsAddInSinglePrecision) {
  resetLoadProgress();
  for (int i = 0; i < 30; ++i) addUnitProgress();
  EXPECT_EQ(loadProgress(), 0.16666667f);
  for (int i = 0; i < 6; ++i) addUnitProgress();
  EXPECT_EQ(loadProgress(), 0.2f);
  // The widened sums round to the float just above the decimal: 0.225 shows as 0.22500001.
  addWidenedProgress(0.025);
  EXPECT_NEAR(loadProgress(), 0.225, 1e-8);
  EXPECT_GT(loadProgress(), 0.225f);
  addWidenedProgress(0.025);
  EXPECT_EQ(loadProgress(), 0.25f);
}

TEST(LoadProgress, BlockStepsEndJustAboveThreeQuarters) {
  struct Case {
    int blocks;
    double after;  // to the seven digits it shows
  };
  const Case cases[] = {{17, 0.7500002}, {270, 0.7500013}, {5, 0.7500001}};
  for (const Case& c : cases) {
    resetLoadProgress();
    for (int i = 0; i < 36; ++i) addUnitProgress();
    addWidenedProgress(0.025);
    addWidenedProgress(0.025);
    for (int b = 0; b < c.blocks; ++b) addWidenedProgress(0.5 / c.blocks);
    // Half a step of the seventh digit; a sum kept in double would end nearer 0.75.
    EXPECT_NEAR(loadProgress(), c.after, 5e-8) << c.blocks << " blocks";
  }
  resetLoadProgress();
}

}  // namespace
