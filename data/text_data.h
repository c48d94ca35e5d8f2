// The packed font and strings shown by the HUD, as binary16 words.
//
// Layout of the word list (every word is a binary16 number):
//   0                  offset of the string table
//   1                  glyph count G
//   2 .. 2G+1          directory: (ordinal, record offset) pairs, ordinals ascending
//   then               glyph records, in directory order: line-stroke count L, L strokes of
//                      four words (x1, y1, x2, y2), smooth-stroke count M, M strokes
//   string table       string count S, S pairs (offset of first character, length)
//   then               the characters of all strings, back to back
// Glyph coordinates are multiples of 0.05 within -0.75 .. 0.75, origin at the glyph centre.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

inline constexpr int kTextDataWordCount = 1299;
inline constexpr int kGlyphCount = 44;
inline constexpr int kTextStringCount = 10;

// One end point of a stroke, in glyph units.
struct GlyphPoint {
  double x;
  double y;
};

// A straight stroke between two points, drawn thickened by the glyph renderer.
struct GlyphStroke {
  GlyphPoint from;
  GlyphPoint to;
};

// A short list of strokes, written as a braced list in the font table.
struct GlyphStrokeSet {
  static constexpr int kCapacity = 8;
  int count = 0;
  GlyphStroke strokes[kCapacity] = {};

  constexpr GlyphStrokeSet() = default;
  constexpr GlyphStrokeSet(std::initializer_list<GlyphStroke> list) {
    for (const GlyphStroke& s : list) strokes[count++] = s;  // more than kCapacity: not constant
  }
};

// One glyph: the character it draws, its line strokes and its smooth strokes (merged into
// the line strokes with a rounded union).
struct GlyphDrawing {
  char character;
  GlyphStrokeSet lines;
  GlyphStrokeSet smooth;
};

// The word list, from word 0.
std::span<const uint16_t> textDataWords();

// The readable tables the words are packed from: the glyphs in directory order, and the
// strings in string-table order.
std::span<const GlyphDrawing> glyphDrawings();
std::span<const std::string_view> textStrings();
