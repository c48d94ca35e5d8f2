// The Fractal's table of lattice hashes: a 64 x 192 RGBA32F texture of the sine hashes its
// traps take at integer lattice points (the cell points of its cell-distance patterns and
// the corners of its value noise), drawn once by the GL with the scene's own hash
// expression (shaders/passes/fractal_hash_table.glsl), so that the values are the very ones
// the scene would compute. The Fractal pass reads it through the sampler iFractalHashes on
// kFractalHashTextureUnit instead of evaluating 58 sines per orbit step.
#pragma once

#include "gl/gl_api.h"

// The texture unit the table is bound to while the Fractal pass draws.
inline constexpr int kFractalHashTextureUnit = 3;

inline constexpr int kFractalHashTableWidth = 64;
inline constexpr int kFractalHashTableHeight = 192;

// Builds the table's small program, creates the table's target and draws the table into
// it; later calls do nothing. Leaves the program in use, the framebuffer, the viewport and
// the active unit's texture as they were.
void drawFractalHashTable();

// Binds the table's texture to kFractalHashTextureUnit, leaving unit 0 active.
void bindFractalHashTable();
