// The picture as the Linux presentation shows it on a screen without the run's mode:
// drawn at the run's size, scaled onto the whole screen with its aspect kept and black bars
// beside it, by the same linear blit.
#pragma once

#include <cstdint>
#include <vector>

// Where a width x height picture lies on a shownWidth x shownHeight screen: the largest
// rectangle of its aspect, centred, as the presentation places it (x, y from the top left).
struct ShownRect {
  int x, y, width, height;
};
ShownRect shownPictureRect(int width, int height, int shownWidth, int shownHeight);

// The window framebuffer's width x height picture scaled so onto shownWidth x shownHeight:
// RGBA bytes, top row first.
std::vector<uint8_t> windowPixelsAsShown(int width, int height, int shownWidth, int shownHeight);
