// `ombrevalisse-render glyph-sheet`: draws every string of the text data, one per line, at
// a chosen text size, to look at the glyphs as the HUD shows them.
#pragma once

// argv[0] is "glyph-sheet". Returns the process exit code: 0, 1 on a runtime failure, 2 on
// bad arguments.
int runGlyphSheetCommand(int argc, char** argv);
