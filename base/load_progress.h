// The loading progress shown by the loading screen: a single-precision value that rises
// from 0 to about 0.75 while loading runs.
#pragma once

// The current progress.
float loadProgress();

// One unit compile or program link: adds the single-precision value nearest to 1/180 in
// single precision.
void addUnitProgress();

// A larger step (text upload, sound set-up, a sound block): widens the progress to double,
// adds `amount` and rounds the sum back to single precision.
void addWidenedProgress(double amount);

// Back to 0, for tools and tests that load again in one process.
void resetLoadProgress();
