// The stroke font and the strings of the HUD, and their packing into binary16 words.
//
// The glyphs are squared forms on a 0.05 grid inside the square -0.75 .. 0.75: horizontal
// and vertical strokes on the edges and on the middle line y = 0 (diagonals only in "x" and
// "z"). The renderer thickens every stroke to a half-width of 0.2 and merges the smooth
// strokes, mostly one short twin 0.1 beside a line stroke, into the letter with a rounded
// union, which gives each glyph a heavier section.
#include "data/text_data.h"

#include <array>
#include <bit>

#include "data/binary16.h"

namespace {

constexpr GlyphStroke seg(double x1, double y1, double x2, double y2) {
  return GlyphStroke{{x1, y1}, {x2, y2}};
}

// Strokes shared by several squared forms.
constexpr GlyphStroke kTop = seg(-.75, .75, .75, .75);
constexpr GlyphStroke kMiddle = seg(-.75, 0, .75, 0);
constexpr GlyphStroke kBottom = seg(-.75, -.75, .75, -.75);
constexpr GlyphStroke kLeft = seg(-.75, -.75, -.75, .75);
constexpr GlyphStroke kRight = seg(.75, -.75, .75, .75);
constexpr GlyphStroke kLeftUpper = seg(-.75, .75, -.75, 0);
constexpr GlyphStroke kLeftLower = seg(-.75, 0, -.75, -.75);
constexpr GlyphStroke kRightUpper = seg(.75, .75, .75, 0);
constexpr GlyphStroke kRightLower = seg(.75, 0, .75, -.75);
// Bars drawn as two halves that meet at x = 0: the digits that are outlined in the HUD
// keep their open sides open (a hook beside a gap would close it in an outline), and the
// halves keep the stroke counts of the fixed layout.
constexpr GlyphStroke kTopLeftHalf = seg(-.75, .75, 0, .75);
constexpr GlyphStroke kTopRightHalf = seg(0, .75, .75, .75);
constexpr GlyphStroke kBottomLeftHalf = seg(-.75, -.75, 0, -.75);
constexpr GlyphStroke kBottomRightHalf = seg(0, -.75, .75, -.75);
// Short hooks that turn down from the top or up from the bottom at a corner.
constexpr GlyphStroke kHookTopLeft = seg(-.75, .75, -.75, .45);
constexpr GlyphStroke kHookTopRight = seg(.75, .75, .75, .45);
constexpr GlyphStroke kHookBottomLeft = seg(-.75, -.75, -.75, -.45);
constexpr GlyphStroke kHookBottomRight = seg(.75, -.75, .75, -.45);
// The usual smooth twins: inside the lower or upper half of the right or left edge.
constexpr GlyphStroke kThickRightLower = seg(.65, -.1, .65, -.65);
constexpr GlyphStroke kThickRightUpper = seg(.65, .65, .65, .1);
constexpr GlyphStroke kThickLeftLower = seg(-.65, -.1, -.65, -.65);
constexpr GlyphStroke kThickLeftUpper = seg(-.65, .1, -.65, .65);

// The glyphs in directory order (ascending ordinal).
constexpr std::array<GlyphDrawing, kGlyphCount> kGlyphs = {{
    {' ', {}, {}},
    {'!', {seg(0, -.25, 0, .75), seg(0, -.65, 0, -.75)},
     {seg(.1, -.65, .1, -.75), seg(.1, -.25, .1, 0)}},
    {'+', {}, {}},
    {',', {seg(0, -.45, 0, -.75)}, {seg(.1, -.45, .1, -.55), seg(-.1, -.7, -.1, -.75)}},
    {'-', {seg(-.5, 0, .5, 0)}, {seg(-.4, -.1, .4, -.1)}},
    {'.', {seg(0, -.55, 0, -.65)}, {seg(.1, -.55, .1, -.65)}},
    {'0', {seg(-.75, -.75, .75, -.75), seg(-.75, .75, .75, .75), seg(-.75, -.75, -.75, .75),
           seg(.75, -.75, .75, .75)},
     {seg(.65, -.1, .65, -.65)}},
    {'1', {seg(0, -.75, 0, .75)}, {seg(-.1, -.75, -.1, 0)}},
    {'2', {kTop, kRightUpper, kMiddle, kLeftLower, kBottomLeftHalf, kBottomRightHalf}, {kThickRightUpper}},
    {'3', {kTopLeftHalf, kTopRightHalf, seg(-.25, 0, .75, 0), kBottom, kRightUpper, kRightLower},
     {kThickRightLower}},
    {'4', {kLeftUpper, kMiddle, seg(.35, .75, .35, -.75)}, {seg(.25, -.1, .25, -.65)}},
    {'5', {kTop, kLeftUpper, kMiddle, kRightLower, kBottomLeftHalf, kBottomRightHalf}, {kThickRightLower}},
    {'6', {kTop, kLeft, kBottomLeftHalf, kBottomRightHalf, kRightLower, kMiddle}, {kThickRightLower}},
    {'7', {kTop, kRight, kHookTopLeft}, {kThickRightUpper}},
    {'8', {seg(-.5, .75, .5, .75), seg(-.5, .75, -.5, 0), seg(.5, .75, .5, 0), kMiddle, kLeftLower,
           kRightLower, kBottom},
     {kThickRightLower}},
    {'9', {kTop, kLeftUpper, kMiddle, kRight}, {kThickRightUpper}},
    {':', {seg(0, -.35, 0, -.45), seg(0, .35, 0, .45)},
     {seg(.1, -.35, .1, -.45), seg(.1, .35, .1, .45)}},
    {'?', {kTop, kRightUpper, seg(.75, 0, 0, 0), seg(0, 0, 0, -.25), seg(0, -.65, 0, -.75),
           kHookTopLeft},
     {seg(.1, -.65, .1, -.75), kThickRightUpper}},
    {'a', {kTop, kLeft, kRight, kMiddle}, {kThickLeftLower, kThickRightLower}},
    {'b', {kLeft, seg(-.75, .75, .5, .75), seg(.5, .75, .5, 0), kMiddle, kRightLower, kBottom},
     {kThickRightLower}},
    {'c', {kTop, kLeft, kBottom, kHookTopRight, kHookBottomRight}, {kThickLeftLower}},
    {'d', {kLeft, seg(-.75, .75, .45, .75), seg(-.75, -.75, .45, -.75), seg(.75, .45, .75, -.45)},
     {seg(.65, .35, .65, -.35)}},
    {'e', {seg(-.75, -.75, -.75, .75), seg(-.75, -.75, .65, -.75), seg(-.75, .75, .65, .75),
           seg(-.75, 0, .65, 0)},
     {seg(-.65, -.1, -.65, -.65)}},
    {'f', {kLeft, kTop, seg(-.75, 0, .5, 0)}, {kThickLeftLower}},
    {'g', {kTop, kLeft, kBottom, kRightLower, seg(0, 0, .75, 0), kHookTopRight}, {kThickLeftLower}},
    {'h', {kLeft, kRight, kMiddle}, {kThickRightLower}},
    {'i', {seg(0, -.75, 0, .75)}, {seg(.1, .75, .1, .35)}},
    {'j', {kRight, kBottom, seg(-.75, -.75, -.75, -.35)}, {kThickRightLower}},
    {'k', {kLeft, kMiddle, seg(.25, 0, .25, .75), seg(.75, 0, .75, -.75)},
     {kThickLeftLower}},
    {'l', {kLeft, kBottom}, {kThickLeftLower}},
    {'m', {kLeft, kRight, kTop, seg(0, .75, 0, -.25)}, {kThickRightLower}},
    {'n', {kLeft, kTop, kRight}, {kThickRightLower}},
    {'o', {kTop, kLeft, kBottom, kRight}, {kThickLeftUpper}},
    {'p', {kLeft, kTop, kMiddle, kRightUpper}, {kThickLeftLower}},
    // The bowl sits left of a stem with a foot, so that "q" does not read as "9". The bowl's
    // lower stroke starts at a negative zero, which decodes as zero like any other.
    {'q', {seg(-.75, .75, .25, .75), kLeftUpper, seg(-.75, -0.0, .25, 0), seg(.25, .75, .25, -.75)},
     {seg(.25, -.75, .75, -.75)}},
    {'r', {kLeft, kTop, kRightUpper, kMiddle, seg(.35, 0, .35, -.75)}, {kThickLeftLower}},
    {'s', {kTop, kLeftUpper, kMiddle, kRightLower, kBottom, kHookTopRight, kHookBottomLeft},
     {kThickRightLower}},
    {'t', {kTop, seg(0, .75, 0, -.75)}, {seg(.1, -.1, .1, -.65)}},
    {'u', {kLeft, kBottom, kRight}, {kThickRightLower}},
    {'v', {seg(-.75, .75, -.75, -.35), seg(.75, .75, .75, -.35), seg(-.35, -.75, .35, -.75)},
     {seg(-.65, -.1, -.65, -.35), seg(.65, -.1, .65, -.35)}},
    {'w', {kLeft, kRight, kBottom, seg(0, -.75, 0, .25)}, {kThickRightLower}},
    {'x', {seg(-.75, -.75, .75, .75), seg(-.75, .75, .75, -.75)}, {}},
    {'y', {kLeftUpper, kRightUpper, kMiddle, seg(0, 0, 0, -.75)}, {seg(.1, -.1, .1, -.65)}},
    {'z', {kTop, kBottom, seg(.75, .75, 0, 0), seg(0, 0, -.75, -.75), kHookTopLeft,
           kHookBottomRight, seg(-.35, 0, .35, 0)},
     {seg(-.65, .65, -.25, .65)}},
}};

constexpr std::array<std::string_view, kTextStringCount> kStrings = {
    "0123456789+-e.,:",
    "abcdefghijklmnopqrstuvwxyz!?",
    "quarzel",
    "present",
    "epic and badass music by zo",
    "truely masterful code and coder graphics by kd7",
    "additional overwhelming code by pilvaro",
    "dearly needed and insulting feedback by oks",
    "artful and experienced direction by halvitroso",
    "ombrevalisse",
};

// The fixed directory the shaders and the layout rely on: per glyph its ordinal, record
// offset and stroke counts.
struct DirectoryEntry {
  int ordinal;
  int offset;
  int lineCount;
  int smoothCount;
};
constexpr std::array<DirectoryEntry, kGlyphCount> kDirectory = {{
    {32, 90, 0, 0},   {33, 92, 2, 2},   {43, 110, 0, 0},  {44, 112, 1, 2},  {45, 126, 1, 1},
    {46, 136, 1, 1},  {48, 146, 4, 1},  {49, 168, 1, 1},  {50, 178, 6, 1},  {51, 208, 6, 1},
    {52, 238, 3, 1},  {53, 256, 6, 1},  {54, 286, 6, 1},  {55, 316, 3, 1},  {56, 334, 7, 1},
    {57, 368, 4, 1},  {58, 390, 2, 2},  {63, 408, 6, 2},  {97, 442, 4, 2},  {98, 468, 6, 1},
    {99, 498, 5, 1},  {100, 524, 4, 1}, {101, 546, 4, 1}, {102, 568, 3, 1}, {103, 586, 6, 1},
    {104, 616, 3, 1}, {105, 634, 1, 1}, {106, 644, 3, 1}, {107, 662, 4, 1}, {108, 684, 2, 1},
    {109, 698, 4, 1}, {110, 720, 3, 1}, {111, 738, 4, 1}, {112, 760, 4, 1}, {113, 782, 4, 1},
    {114, 804, 5, 1}, {115, 830, 7, 1}, {116, 864, 2, 1}, {117, 878, 3, 1}, {118, 896, 3, 2},
    {119, 918, 4, 1}, {120, 940, 2, 0}, {121, 950, 4, 1}, {122, 972, 7, 1},
}};

// The fixed string table: offset of the first character and length of each string.
struct StringEntry {
  int offset;
  int length;
};
constexpr std::array<StringEntry, kTextStringCount> kStringTable = {{
    {1027, 16}, {1043, 28}, {1071, 7}, {1078, 7}, {1085, 27},
    {1112, 47}, {1159, 39}, {1198, 43}, {1241, 46}, {1287, 12},
}};

constexpr int kDirectoryStart = 2;
constexpr int kFirstRecord = kDirectoryStart + 2 * kGlyphCount;

constexpr int recordLength(const GlyphDrawing& g) { return 2 + 4 * (g.lines.count + g.smooth.count); }

constexpr int stringTableOffset() {
  int offset = kFirstRecord;
  for (const GlyphDrawing& g : kGlyphs) offset += recordLength(g);
  return offset;
}

constexpr int packedWordCount() {
  int count = stringTableOffset() + 1 + 2 * kTextStringCount;
  for (std::string_view s : kStrings) count += static_cast<int>(s.size());
  return count;
}

// A coordinate is a whole number of 0.05 steps, at most 15 of them either way.
constexpr bool onGlyphGrid(double v) {
  const double steps = v * 20.0;
  const long long nearest = static_cast<long long>(steps < 0 ? steps - 0.5 : steps + 0.5);
  const double error = steps - static_cast<double>(nearest);
  return error < 1e-9 && error > -1e-9 && nearest >= -15 && nearest <= 15;
}

constexpr bool strokesOnGrid(const GlyphStrokeSet& set) {
  for (int i = 0; i < set.count; ++i) {
    const GlyphStroke& s = set.strokes[i];
    if (!onGlyphGrid(s.from.x) || !onGlyphGrid(s.from.y) || !onGlyphGrid(s.to.x) ||
        !onGlyphGrid(s.to.y))
      return false;
  }
  return true;
}

constexpr bool glyphsMatchDirectory() {
  for (int i = 0; i < kGlyphCount; ++i) {
    const GlyphDrawing& g = kGlyphs[i];
    const DirectoryEntry& e = kDirectory[i];
    if (static_cast<unsigned char>(g.character) != e.ordinal) return false;
    if (g.lines.count != e.lineCount || g.smooth.count != e.smoothCount) return false;
    if (!strokesOnGrid(g.lines) || !strokesOnGrid(g.smooth)) return false;
  }
  return true;
}

constexpr bool stringsUseOnlyKnownGlyphs() {
  for (std::string_view s : kStrings) {
    for (char ch : s) {
      bool found = false;
      for (const GlyphDrawing& g : kGlyphs) found = found || g.character == ch;
      if (!found) return false;
    }
  }
  return true;
}

using TextWords = std::array<uint16_t, kTextDataWordCount>;

constexpr TextWords packTextData() {
  TextWords words{};
  int at = 0;
  auto put = [&](double value) { words[at++] = encodeBinary16(value); };
  auto putStrokes = [&](const GlyphStrokeSet& set) {
    put(set.count);
    for (int i = 0; i < set.count; ++i) {
      const GlyphStroke& s = set.strokes[i];
      put(s.from.x);
      put(s.from.y);
      put(s.to.x);
      put(s.to.y);
    }
  };

  put(stringTableOffset());
  put(kGlyphCount);
  int record = kFirstRecord;
  for (const GlyphDrawing& g : kGlyphs) {
    put(static_cast<unsigned char>(g.character));
    put(record);
    record += recordLength(g);
  }
  for (const GlyphDrawing& g : kGlyphs) {
    putStrokes(g.lines);
    putStrokes(g.smooth);
  }
  put(kTextStringCount);
  int character = at + 2 * kTextStringCount;
  for (std::string_view s : kStrings) {
    put(character);
    put(static_cast<double>(s.size()));
    character += static_cast<int>(s.size());
  }
  for (std::string_view s : kStrings)
    for (char ch : s) put(static_cast<unsigned char>(ch));
  return words;
}

constexpr TextWords kWords = packTextData();

constexpr bool directoryWordsMatch() {
  for (int i = 0; i < kGlyphCount; ++i) {
    if (kWords[kDirectoryStart + 2 * i] != encodeBinary16(kDirectory[i].ordinal)) return false;
    if (kWords[kDirectoryStart + 2 * i + 1] != encodeBinary16(kDirectory[i].offset)) return false;
    const int offset = kDirectory[i].offset;
    if (kWords[offset] != encodeBinary16(kDirectory[i].lineCount)) return false;
    if (kWords[offset + 1 + 4 * kDirectory[i].lineCount] != encodeBinary16(kDirectory[i].smoothCount))
      return false;
  }
  return true;
}

constexpr bool stringTableWordsMatch() {
  const int table = static_cast<int>(decodeBinary16(kWords[0]));
  if (kWords[table] != encodeBinary16(kTextStringCount)) return false;
  for (int i = 0; i < kTextStringCount; ++i) {
    if (kWords[table + 1 + 2 * i] != encodeBinary16(kStringTable[i].offset)) return false;
    if (kWords[table + 2 + 2 * i] != encodeBinary16(kStringTable[i].length)) return false;
    if (static_cast<int>(kStrings[i].size()) != kStringTable[i].length) return false;
  }
  return true;
}

constexpr int countNegativeZeros() {
  int n = 0;
  for (uint16_t w : kWords) n += w == 0x8000 ? 1 : 0;
  return n;
}

static_assert(glyphsMatchDirectory(), "glyph table: ordinals, stroke counts or grid");
static_assert(stringsUseOnlyKnownGlyphs(), "a string uses a character without a glyph");
static_assert(packedWordCount() == kTextDataWordCount, "packed text is 1299 words");
static_assert(stringTableOffset() == 1006, "the string table starts at word 1006");
static_assert(kWords[0] == 0x63DC, "word 0 holds 1006");
static_assert(kWords[1] == encodeBinary16(44), "word 1 holds the glyph count");
static_assert(kWords[2] == encodeBinary16(32) && kWords[3] == encodeBinary16(90),
              "the first directory entry is the space at offset 90");
static_assert(directoryWordsMatch(), "directory words and record offsets");
static_assert(stringTableWordsMatch(), "string table words");
static_assert(countNegativeZeros() == 1, "exactly one negative-zero coordinate (in q)");
static_assert(kWords[kStringTable[9].offset + kStringTable[9].length - 1] ==
                  encodeBinary16(static_cast<unsigned char>('e')),
              "the last word is the last character of the last string");

}  // namespace

std::span<const uint16_t> textDataWords() { return kWords; }

std::span<const GlyphDrawing> glyphDrawings() { return kGlyphs; }

std::span<const std::string_view> textStrings() { return kStrings; }
