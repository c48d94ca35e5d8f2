// The run from start to end, platform-free: launcher, presentation, loader, playback start
// and the main loop. Each OS's entry point calls it.
#pragma once

// Runs the production; returns the process exit code (0) if the loop ever ends by a quit.
int runDemo();
