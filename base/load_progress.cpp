/*
 * Accumulates loading progress in one float, so each step's rounding carries into the next sum.
 */
#include "base/load_progress.h"

namespace {
float progress = 0.0f;
}

float loadProgress() { return progress; }

void addUnitProgress() { progress += 1.0f / 180.0f; }

void addWidenedProgress(double amount) {
  progress = static_cast<float>(static_cast<double>(progress) + amount);
}

void resetLoadProgress() { progress = 0.0f; }
