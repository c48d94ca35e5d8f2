// Glyph and string distance fields on the GPU, against a reference computed here from the
// packed words and against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/binary16.h"
#include "data/text_data.h"
#include "tests/gl/text_gl_support.h"

namespace {

using text_test::evaluateTextProbe;
using text_test::textProbe;

double word(int k) { return decodeBinary16(textDataWords()[static_cast<size_t>(k)]); }

double boxDistance(double x, double y, double bx, double by) {
  const double dx = std::fabs(x) - bx, dy = std::fabs(y) - by;
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0);
}

double segmentDistance(double x, double y, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len2 = dx * dx + dy * dy;
  const double h = len2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (x1 + h * dx), y - (y1 + h * dy));
}

// The glyph distance field, computed in double precision from the packed words.
double referenceGlyph(double x, double y, int ordinal, double size) {
  const double dis = boxDistance(x, y, 2 * size, 2 * size);
  if (dis > 0) return dis + 0.5 * size;
  int offset = 0;
  for (int i = 0; i < static_cast<int>(word(1)); ++i) {
    if (static_cast<int>(word(2 + 2 * i)) == ordinal) {
      offset = static_cast<int>(word(3 + 2 * i));
      break;
    }
  }
  if (offset == 0) return 1.0;
  double sets[2];
  for (double& d : sets) {
    const int count = static_cast<int>(word(offset++));
    d = 1.0;
    for (int i = 0; i < count; ++i, offset += 4) {
      d = std::min(d, segmentDistance(x, y, size * word(offset), size * word(offset + 1), size * word(offset + 2),
                                      size * word(offset + 3)));
    }
    d = std::fabs(d) - 0.2 * size;
  }
  const double k = 0.1 * size;
  const double h = std::max(k - std::fabs(sets[0] - sets[1]), 0.0) / k;
  return std::min(sets[0], sets[1]) - h * h * h * k / 6.0;
}

TEST(GlyphField, EveryGlyphMatchesTheReferenceInsideAndAroundItsSquare) {
  const float size = 0.02f;
  std::vector<std::vector<Vec4>> rows;
  std::vector<double> expected;
  for (const GlyphDrawing& g : glyphDrawings()) {
    const int ordinal = static_cast<unsigned char>(g.character);
    for (int i = -6; i <= 6; ++i) {
      for (int j = -6; j <= 6; ++j) {
        // A grid over the square of half-side 2 size and a little beyond it.
        const float x = static_cast<float>(i) * 0.37f * size, y = static_cast<float>(j) * 0.41f * size;
        rows.push_back({{x, y, static_cast<float>(ordinal), size}});
        expected.push_back(referenceGlyph(x, y, ordinal, size));
      }
    }
  }
  const std::vector<Vec4> out = evaluateTextProbe(textProbe("dglyph(a.xy, a.z, a.w, r.x);"), rows);
  ASSERT_EQ(out.size(), rows.size());
  int inked = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_NEAR(out[i].x, expected[i], 2e-6) << "glyph " << rows[i][0].z << " at (" << rows[i][0].x << ", "
                                             << rows[i][0].y << ")";
    inked += out[i].x < 0 ? 1 : 0;
  }
  EXPECT_GT(inked, 44 * 10);  // the reference is not vacuous: the glyphs are drawn
}

TEST(GlyphField, MissingAndEmptyGlyphs) {
  const float s = 0.05f;
  struct Case {
    float x, y, ordinal, expected;
  };
  const float empty = 1.f - 0.2f * s - s / 60.f;
  const Case cases[] = {
      {0, 0, 59, 1.f},                          // not in the directory: 1 inside the square
      {1.9f * s, -1.9f * s, 59, 1.f},
      {2 * s, 0, 59, 1.f},                      // on the square's edge: the inner path
      {3 * s, 0, 59, s + 0.5f * s},             // outside: box distance plus half a size
      {0, 0, 200, 1.f},
      {0, 0, 32, empty},                        // space: both stroke sets stay empty
      {1.5f * s, 0.7f * s, 32, empty},
      {0, 0, 43, empty},                        // "+" has an empty record
      {-1.2f * s, 1.9f * s, 43, empty},
      {0, 5 * s, 43, 3 * s + 0.5f * s},
  };
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back({{c.x, c.y, c.ordinal, s}});
  const std::vector<Vec4> out = evaluateTextProbe(textProbe("dglyph(a.xy, a.z, a.w, r.x);"), rows);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(out[i].x, cases[i].expected, 1e-6) << "case " << i;
}

TEST(StringField, EachCellDrawsItsCharacterAtSeventyPercent) {
  const float s = 0.01f;
  const float offsets[][2] = {{0, 0}, {0.31f, -0.27f}, {-0.52f, 0.44f}, {0.83f, 0.9f}};
  std::vector<std::vector<Vec4>> rows;
  const auto strings = textStrings();
  for (int i = 0; i < kTextStringCount; ++i) {
    for (int j = 0; j < static_cast<int>(strings[i].size()); ++j) {
      for (const auto& o : offsets) {
        const float cx = 2 * s * static_cast<float>(j - 1);
        rows.push_back({{cx + o[0] * s, o[1] * s, static_cast<float>(i), s},
                        {o[0] * s, o[1] * s, static_cast<float>(static_cast<unsigned char>(strings[i][j])), 0}});
      }
    }
  }
  const std::vector<Vec4> out = evaluateTextProbe(
      textProbe("dstring(a.xy, a.z, a.w, r.x); dglyph(b.xy, b.z, .7 * a.w, r.y);"), rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_NEAR(out[i].x, out[i].y, 1e-6) << "string " << rows[i][0].z << " at x " << rows[i][0].x;
  }
}

TEST(StringField, OutsideItsRectangleAndForMissingStrings) {
  const float s = 0.02f;
  struct Case {
    float x, y, index, expected;
  };
  // String 2 has 7 characters: its rectangle spans x from -3 s to 11 s, y from -s to s.
  const Case cases[] = {
      {-4 * s, 0, 2, s + 0.5f * s},
      {13 * s, 0, 2, 2 * s + 0.5f * s},
      {4 * s, 3 * s, 2, 2 * s + 0.5f * s},
      {0, 0, 10, 1.f},
      {-2 * s, 0, 10, 1.f},
      {0, 0, 11, 1.f},
      {50 * s, 9 * s, 10, 1.f},
  };
  std::vector<std::vector<Vec4>> rows;
  for (const Case& c : cases) rows.push_back({{c.x, c.y, c.index, s}});
  // The first and last characters' centres, and both ends of the rectangle on its edge.
  rows.push_back({{-2 * s, 0, 2, s}, {0, 0, 'q', 0}});
  rows.push_back({{10 * s, 0, 2, s}, {0, 0, 'l', 0}});
  rows.push_back({{-3 * s, 0, 2, s}, {-s, 0, 'q', 0}});
  const std::vector<Vec4> out = evaluateTextProbe(
      textProbe("dstring(a.xy, a.z, a.w, r.x); dglyph(b.xy, b.z, .7 * a.w, r.y);"), rows);
  const size_t n = sizeof cases / sizeof cases[0];
  for (size_t i = 0; i < n; ++i) EXPECT_NEAR(out[i].x, cases[i].expected, 1e-6) << "case " << i;
  EXPECT_NEAR(out[n].x, out[n].y, 1e-7);
  EXPECT_LT(out[n].x, 0.f);  // the centre of "q" lies on its strokes
  EXPECT_NEAR(out[n + 1].x, out[n + 1].y, 1e-7);
  EXPECT_NEAR(out[n + 2].x, out[n + 2].y, 1e-7);  // on the edge: measured, not bounded
}

}  // namespace
