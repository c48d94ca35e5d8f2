// The frame pipeline made ready without a window: every unit compiled, every program
// linked, the targets and the text texture created, the viewport set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Creates (or resizes) the headless context to width x height, sets the run's size and
// resolve samples, and prepares the pipeline on a fresh registry. False with *error if no
// context can be made.
bool prepareHeadlessPipeline(int width, int height, int fsaaSamples, std::string* error);

// The RGBA8 pixels of framebuffer 0, top row first.
std::vector<uint8_t> readWindowPixels(int width, int height);
