// Loading: turns the embedded sources and data into everything the presentation needs,
// drawing the loading screen after every step.
#pragma once

// Runs every loading step in its fixed order.
void runLoader();

// Draws the loading screen with the current progress into the window, swaps and polls.
void drawLoadingScreen();
