// The commands of the end-to-end check tool, one file per kind of check. Each returns the
// tool's exit code: 0 the measurement passes, 1 it does not, 2 a usage or set-up error.
#pragma once

#include "tests/e2e/check/check_common.h"

// window_checks.cpp
int closeWindowCommand(const Options& options);

// sound_checks.cpp
int soundtrackCommand(const Options& options);
int onsetCommand(const Options& options);
int compareSoundCommand(const Options& options);

// sound_edges.cpp
int soundEdgesCommand(const Options& options);

// sound_seek_match.cpp
int compareSeeksCommand(const Options& options);

// picture_checks.cpp
int matchLoadingCommand(const Options& options);
int matchFrameCommand(const Options& options);
int countTonesCommand(const Options& options);

// colour_checks.cpp
int boxColourCommand(const Options& options);

// sync_checks.cpp
int grabScreenCommand(const Options& options);
int syncOffsetCommand(const Options& options);
