// Loading: turns the embedded sources and data into everything the presentation needs,
// drawing the loading screen after every step.
#pragma once

#include "audio/synth_program_source.h"

// Runs every loading step in its fixed order: the loading screen's program and the scene
// target, the 30 unit compiles, the 6 program links (and the passes' lighter builds), the
// text texture, the sound renderer and every sound block, the warm-up draw of each program
// the frames use, then the opening of the audio device. The loading screen is drawn after
// each step (39 + sound blocks + warm-up steps times) and, inside a sound block drawn in
// several bands of rows, after each band but the last, showing the block's share in
// proportion; the progress at the end of every step is unchanged by the bands.
void runLoader();

// The same with other synthesizer texts (tests that need a quick soundtrack): the whole one,
// and its two parts, which are drawn instead when the programs are built side by side.
void runLoaderWithSynthSources(const SynthesizerSources& synth);
void runLoaderWithSynthSource(const char* synthSource);  // whole only

// Where the last loading's time went, in seconds, for benchmarks. When the machine code is
// built side by side (render/side_by_side_builds.h) the loader waits for the synthesizer's
// build before the sound renderer's set-up, and for each frame program's before its warm-up
// step; those waits show the loading screen and read the window's events.
struct LoadPhaseTimes {
  bool sideBySide = false;                 // the builds ran side by side
  double compileAndLink = 0.0;             // the frame programs, their variants, the text texture
  double synthesizerCompileAndLink = 0.0;  // the sound renderer's set-up (side by side: the
                                           // wait for the synthesizer's build, then the set-up)
  double synthesis = 0.0;                  // every sound block (without side-by-side builds this
                                           // includes the synthesizer's machine code)
  double warmUps = 0.0;                    // the warm-up steps, with their waits
};
const LoadPhaseTimes& loadPhaseTimes();

// Draws the loading screen with the current progress into the window, swaps and polls;
// a quit request taken by the poll is dropped.
void drawLoadingScreen();
