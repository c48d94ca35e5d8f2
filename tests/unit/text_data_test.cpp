// The packed font and strings: layout, the fixed records, the grid and the style rules.
#include "data/text_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/binary16.h"

namespace {

// Reads the packed table of 16-bit floats back the way a consumer would and compares it with the
// expected font and texts. Word 0 holds the position of the string table and word 1 the number of
// glyphs; then come pairs of character code and record offset, the stroke records, and the
// strings. All positions are word indices from the start of the table. recordOffset goes from a
// character to its record and readRecord unpacks the strokes there, so most tests rest on the
// layout the first one checks.
double word(int k) { return decodeBinary16(textDataWords()[static_cast<size_t>(k)]); }

// The record offset of the glyph with `ordinal`, from the directory; -1 if it has none.
int recordOffset(int ordinal) {
  // Entry i has its character code at word 2 + 2i and its record offset at 3 + 2i. Entry 0 is the
  // space: code 32, offset 90.
  const int count = static_cast<int>(word(1));
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(word(2 + 2 * i)) == ordinal) return static_cast<int>(word(3 + 2 * i));
  }
  return -1;
}

struct Segment {
  double x1, y1, x2, y2;
};

// The strokes of one record as stored: line strokes, then smooth strokes.
struct Record {
  std::vector<Segment> lines;
  std::vector<Segment> smooth;
};

// Both sets have the same form, a count and then four words per stroke, and the second count
// follows the last line stroke directly. The record of '!' at 92 has 1 + 2 * 4 words for its lines
// and as many for its smooth strokes, so it ends at 110, where '+' begins.
Record readRecord(int offset) {
  Record r;
  int at = offset;
  // The order of the two pointers is the stored order; swapping them would exchange the sets.
  for (std::vector<Segment>* set : {&r.lines, &r.smooth}) {
    const int count = static_cast<int>(word(at++));
    for (int i = 0; i < count; ++i, at += 4) set->push_back({word(at), word(at + 1), word(at + 2), word(at + 3)});
  }
  return r;
}

TEST(TextData, HeaderAndDirectoryHoldTheFixedLayout) {
  // Fatal on a mismatch, because the reads below index the table without a bounds check.
  ASSERT_EQ(textDataWords().size(), 1299u);
  // The same word as the next check, once as raw bits and once decoded: 0x63DC is 1006 as
  // binary16.
  EXPECT_EQ(textDataWords()[0], 0x63DC);
  EXPECT_EQ(word(0), 1006);
  EXPECT_EQ(word(1), 44);
  EXPECT_EQ(word(2), 32);
  EXPECT_EQ(word(3), 90);

  // Records lie back to back in directory order, right after the directory, and the
  // string table follows the last one.
  int expected = 90;
  // Starts below any character code, so the first entry passes. Strictly rising codes also rule
  // out duplicates.
  int previousOrdinal = -1;
  for (int i = 0; i < 44; ++i) {
    const int ordinal = static_cast<int>(word(2 + 2 * i));
    EXPECT_GT(ordinal, previousOrdinal) << "directory entry " << i;
    previousOrdinal = ordinal;
    ASSERT_EQ(word(3 + 2 * i), expected) << "record of ordinal " << ordinal;
    const Record r = readRecord(expected);
    // A record takes two count words and four words per stroke. An empty one such as the space
    // takes just 2, so the next starts at 92.
    expected += 2 + 4 * static_cast<int>(r.lines.size() + r.smooth.size());
  }
  EXPECT_EQ(expected, 1006);
}

TEST(TextData, DirectoryHasEveryGlyphWithItsOffsetAndStrokeCounts) {
  struct Entry {
    char character;
    int offset, lines, smooth;
  };
  // Offsets and counts support each other: '0' has 5 strokes, 2 + 4 * 5 = 22 words, and 146 + 22 =
  // 168 is the offset of '1'. A stroke added to one glyph shifts all later offsets.
  const Entry entries[] = {
      {' ', 90, 0, 0},   {'!', 92, 2, 2},   {'+', 110, 0, 0},  {',', 112, 1, 2},  {'-', 126, 1, 1},
      {'.', 136, 1, 1},  {'0', 146, 4, 1},  {'1', 168, 1, 1},  {'2', 178, 6, 1},  {'3', 208, 6, 1},
      {'4', 238, 3, 1},  {'5', 256, 6, 1},  {'6', 286, 6, 1},  {'7', 316, 3, 1},  {'8', 334, 7, 1},
      {'9', 368, 4, 1},  {':', 390, 2, 2},  {'?', 408, 6, 2},  {'a', 442, 4, 2},  {'b', 468, 6, 1},
      {'c', 498, 5, 1},  {'d', 524, 4, 1},  {'e', 546, 4, 1},  {'f', 568, 3, 1},  {'g', 586, 6, 1},
      {'h', 616, 3, 1},  {'i', 634, 1, 1},  {'j', 644, 3, 1},  {'k', 662, 4, 1},  {'l', 684, 2, 1},
      {'m', 698, 4, 1},  {'n', 720, 3, 1},  {'o', 738, 4, 1},  {'p', 760, 4, 1},  {'q', 782, 4, 1},
      {'r', 804, 5, 1},  {'s', 830, 7, 1},  {'t', 864, 2, 1},  {'u', 878, 3, 1},  {'v', 896, 3, 2},
      {'w', 918, 4, 1},  {'x', 940, 2, 0},  {'y', 950, 4, 1},  {'z', 972, 7, 1},
  };
  for (const Entry& e : entries) {
    const int offset = recordOffset(static_cast<unsigned char>(e.character));
    EXPECT_EQ(offset, e.offset) << "glyph '" << e.character << "'";
    // With -1 the record would be read from before the table, so a missing glyph is reported above
    // and then skipped.
    if (offset < 0) continue;
    const Record r = readRecord(offset);
    EXPECT_EQ(r.lines.size(), static_cast<size_t>(e.lines)) << "glyph '" << e.character << "'";
    EXPECT_EQ(r.smooth.size(), static_cast<size_t>(e.smooth)) << "glyph '" << e.character << "'";
  }
}

TEST(TextData, FixedRecordsHoldTheirStrokes) {
  struct Fixed {
    char character;
    std::vector<Segment> lines, smooth;
  };
  const Fixed fixed[] = {
      {' ', {}, {}},
      {'+', {}, {}},
      {'-', {{-0.5, 0, 0.5, 0}}, {{-0.4, -0.1, 0.4, -0.1}}},
      {'.', {{0, -0.55, 0, -0.65}}, {{0.1, -0.55, 0.1, -0.65}}},
      {':', {{0, -0.35, 0, -0.45}, {0, 0.35, 0, 0.45}}, {{0.1, -0.35, 0.1, -0.45}, {0.1, 0.35, 0.1, 0.45}}},
      {'!', {{0, -0.25, 0, 0.75}, {0, -0.65, 0, -0.75}}, {{0.1, -0.65, 0.1, -0.75}, {0.1, -0.25, 0.1, 0}}},
      {'0',
       {{-0.75, -0.75, 0.75, -0.75}, {-0.75, 0.75, 0.75, 0.75}, {-0.75, -0.75, -0.75, 0.75}, {0.75, -0.75, 0.75, 0.75}},
       {{0.65, -0.1, 0.65, -0.65}}},
      {'1', {{0, -0.75, 0, 0.75}}, {{-0.1, -0.75, -0.1, 0}}},
      {'e',
       {{-0.75, -0.75, -0.75, 0.75}, {-0.75, -0.75, 0.65, -0.75}, {-0.75, 0.75, 0.65, 0.75}, {-0.75, 0, 0.65, 0}},
       {{-0.65, -0.1, -0.65, -0.65}}},
      {'x', {{-0.75, -0.75, 0.75, 0.75}, {-0.75, 0.75, 0.75, -0.75}}, {}},
  };
  // Decimals such as 0.65 have no exact binary16 form. Sending the expected value through the same
  // rounding allows an exact comparison without a tolerance.
  auto stored = [](double v) { return decodeBinary16(encodeBinary16(v)); };
  for (const Fixed& f : fixed) {
    const Record r = readRecord(recordOffset(static_cast<unsigned char>(f.character)));
    const std::pair<const std::vector<Segment>*, const std::vector<Segment>*> sets[] = {
        {&r.lines, &f.lines}, {&r.smooth, &f.smooth}};
    for (const auto& [got, want] : sets) {
      // Must stop the test on a mismatch, as the loop below indexes both lists by the wanted
      // length.
      ASSERT_EQ(got->size(), want->size()) << "glyph '" << f.character << "'";
      for (size_t i = 0; i < want->size(); ++i) {
        const Segment& g = (*got)[i];
        const Segment& w = (*want)[i];
        EXPECT_EQ(g.x1, stored(w.x1)) << f.character << " stroke " << i;
        EXPECT_EQ(g.y1, stored(w.y1)) << f.character << " stroke " << i;
        EXPECT_EQ(g.x2, stored(w.x2)) << f.character << " stroke " << i;
        EXPECT_EQ(g.y2, stored(w.y2)) << f.character << " stroke " << i;
      }
    }
  }
  // The stored forms of three coordinates, word for word.
  const int zero = recordOffset('0');
  EXPECT_EQ(textDataWords()[static_cast<size_t>(zero + 1)], 0xBA00);             // -0.75
  // The record opens with a count word and 4 * 4 line coordinates, and the smooth count is at zero
  // + 17. The first smooth coordinate is therefore at zero + 18.
  EXPECT_EQ(textDataWords()[static_cast<size_t>(zero + 2 + 16)], 0x3933);        // 0.65
  EXPECT_EQ(decodeBinary16(textDataWords()[static_cast<size_t>(zero + 2 + 16)]), 0.64990234375);
  EXPECT_EQ(decodeBinary16(encodeBinary16(0.35)), 0.35009765625);
}

TEST(TextData, TheOnlyNegativeZeroIsACoordinateOfQ) {
  const int q = recordOffset('q');
  // The record of 'q' has 5 strokes and ends just before word 782 + 22 = 804.
  const int end = q + 2 + 4 * 5;
  std::vector<int> at;
  for (int k = 0; k < kTextDataWordCount; ++k) {
    // The raw bits are compared because a decoded negative zero equals plain zero and would go
    // unnoticed.
    if (textDataWords()[static_cast<size_t>(k)] == 0x8000) at.push_back(k);
  }
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GT(at[0], q);  // not the count word
  EXPECT_LT(at[0], end);
  EXPECT_EQ(decodeBinary16(0x8000), 0.0);
}

TEST(TextData, CoordinatesLieOnTheGridWithinTheSquare) {
  for (int i = 0; i < 44; ++i) {
    const int offset = static_cast<int>(word(3 + 2 * i));
    const Record r = readRecord(offset);
    for (const std::vector<Segment>* set : {&r.lines, &r.smooth}) {
      for (const Segment& s : *set) {
        for (double v : {s.x1, s.y1, s.x2, s.y2}) {
          // One grid step is 0.05, and 15 steps reach the edge at 0.75. The stored 0.64990234375
          // times 20 is 12.998, which rounds to step 13; 13 / 20 encoded again must give the same
          // stored value.
          const double steps = std::round(v * 20.0);
          EXPECT_LE(std::fabs(steps), 15.0) << "glyph " << word(2 + 2 * i);
          EXPECT_EQ(v, decodeBinary16(encodeBinary16(steps / 20.0))) << "glyph " << word(2 + 2 * i);
        }
      }
    }
  }
}

TEST(TextData, StrokesAreSquaredExceptInXAndZAndEveryGlyphIsItsOwn) {
  std::set<std::string> shapes;
  for (const GlyphDrawing& g : glyphDrawings()) {
    const Record r = readRecord(recordOffset(static_cast<unsigned char>(g.character)));
    if (g.character != ' ' && g.character != '+') {
      EXPECT_FALSE(r.lines.empty()) << "glyph '" << g.character << "' draws nothing";
    }
    // A text key made of all coordinates in stored order, so two glyphs count as equal when their
    // strokes match one by one.
    std::string shape;
    for (const std::vector<Segment>* set : {&r.lines, &r.smooth}) {
      for (const Segment& s : *set) {
        // Squared means vertical (same x at both ends) or horizontal (same y).
        const bool squared = s.x1 == s.x2 || s.y1 == s.y2;
        if (g.character != 'x' && g.character != 'z') {
          EXPECT_TRUE(squared) << "glyph '" << g.character << "' has a diagonal";
        }
        shape += std::to_string(s.x1) + "," + std::to_string(s.y1) + "," + std::to_string(s.x2) +
                 "," + std::to_string(s.y2) + ";";
      }
      // Marks the end of a set, so the same stroke as a line and as a smooth stroke gives
      // different keys.
      shape += "|";
    }
    // Space and '+' have no strokes and would share one key, so they stay out of the uniqueness
    // check.
    if (g.character == ' ' || g.character == '+') continue;
    EXPECT_TRUE(shapes.insert(shape).second) << "glyph '" << g.character << "' repeats another";
  }
}

TEST(TextData, StringTableHoldsTheTenTexts) {
  const char* const texts[] = {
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
  // The table at 1006 has its count and ten pairs, 21 words, so the first text starts at 1027. Its
  // 16 characters put the second at 1043.
  const int offsets[] = {1027, 1043, 1071, 1078, 1085, 1112, 1159, 1198, 1241, 1287};
  const int table = static_cast<int>(word(0));
  ASSERT_EQ(word(table), 10);
  for (int i = 0; i < 10; ++i) {
    // Pairs follow the count: the text's offset first, then its length. There is no end mark, so
    // the length alone bounds the text.
    const int offset = static_cast<int>(word(table + 1 + 2 * i));
    const int length = static_cast<int>(word(table + 2 + 2 * i));
    EXPECT_EQ(offset, offsets[i]) << "string " << i;
    std::string text;
    for (int k = 0; k < length; ++k) {
      const int ordinal = static_cast<int>(word(offset + k));
      // A character without a directory entry would have no strokes to draw, so each one is looked
      // up.
      EXPECT_GE(recordOffset(ordinal), 0) << "string " << i << " character " << k;
      text += static_cast<char>(ordinal);
    }
    EXPECT_EQ(text, texts[i]);
  }
  // 1298 is the last index of the 1299 words: the final text starts at 1287 and has 12 characters.
  EXPECT_EQ(word(1298), 'e');  // the last character of the last string ends the list
}

}  // namespace
