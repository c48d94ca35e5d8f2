// The picture as the Linux presentation shows it on a screen without the run's mode:
// drawn at the run's size, scaled onto the whole screen with its aspect kept and black bars
// beside it, by the same linear blit.
#pragma once

#include <cstdint>
#include <vector>

// The window framebuffer's width x height picture scaled so onto shownWidth x shownHeight:
// RGBA bytes, top row first.
std::vector<uint8_t> windowPixelsAsShown(int width, int height, int shownWidth, int shownHeight);
