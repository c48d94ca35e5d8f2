// One line for the viewer when the pictures are drawn by a software renderer (Mesa's
// llvmpipe and the like): what frame rate to expect at the chosen settings and what helps.
#pragma once

#include <string>

#include "base/run_settings.h"

// True for the renderer names of GL implementations that draw on the CPU.
bool isSoftwareRenderer(const char* renderer);

// Frames per second a software renderer gives at these settings on `threads` cores: the
// passes cost in proportion to the pixels, and the resolve and the HUD also to FSAA.
double expectedSoftwareFramesPerSecond(int width, int height, int fsaaSamples, int threads);

// The line itself (with its newline), for the renderer named `renderer`.
std::string softwareGlNotice(const char* renderer, const RunSettings& settings, int threads);

// Writes the line to the debug log when the current GL context draws in software.
void reportSoftwareGl(const RunSettings& settings);
