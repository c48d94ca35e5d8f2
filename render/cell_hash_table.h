// The Fractal's cell points from a table: the two sine hashes that place the point of every
// lattice cell its orbit can reach (cells -32 to 31 on each axis), drawn once by the GPU
// with the scene's own hash (shaders/passes/cell_hash.glsl), read back and written into the
// scene's unit text as a constant array. On software GL a constant array read costs far
// less than the two sines; the values are the GPU's own, so the pictures stay the same.
#pragma once

#include <string>

// Draws the table on the current context, reads it back and puts it into the Fractal's
// entry of the unit table (the unit's text with its cellhash function, between the
// "// cellhash begin" and "// cellhash end" lines, replaced by the table). Call it before
// the Fractal's unit is compiled. Keeps the bound framebuffer, the viewport, the program in
// use and the active texture unit's binding as they were. If the text has no markers or
// the table cannot be drawn, the unit keeps its own text (the same values from sines).
void useCellHashTable();

// `unitText` with its cellhash function replaced by the table of the current context's GPU;
// `unitText` itself if it has no markers or the table cannot be drawn.
std::string withCellHashTable(const std::string& unitText);
