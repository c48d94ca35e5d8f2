// Number rows on the GPU: which glyph each position of dint, dtime and dfloat shows. Each
// number's field is compared, over a grid of points across every position's cell, with the
// union of the glyphs it should show, drawn one by one with dglyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gl/text_gl_support.h"

namespace {

using text_test::evaluateTextProbe;
using text_test::textProbe;

enum class Kind { Int, Time, Float };

struct NumberCase {
  Kind kind;
  float num;
  const char* shown;  // the row as it should read, a blank for an empty position
};

constexpr float kSize = 0.01f;

// A placed glyph: centre x and ordinal.
struct Placed {
  float x;
  float ordinal;
};

// The glyphs of `shown` laid out as a number row: characters take successive positions,
// position k centred at (2k - 0.7) size; a leading minus sits on the anchor, and a decimal
// point is centred at 2k size for its position k. Blanks only advance the position.
std::vector<Placed> layOut(const std::string& shown) {
  std::vector<Placed> glyphs;
  for (size_t k = 0; k < shown.size(); ++k) {
    const char ch = shown[k];
    if (ch == ' ') continue;
    float x = (2.f * static_cast<float>(k) - 0.7f) * kSize;
    if (ch == '-' && k == 0) x = 0;
    if (ch == '.') x = 2.f * static_cast<float>(k) * kSize;
    glyphs.push_back({x, static_cast<float>(static_cast<unsigned char>(ch))});
  }
  return glyphs;
}

const char* const kNumberProbe = R"glsl(
    float d, e = 1., dd;
    vec4 mode = probeInput(1);
    if (mode.x == 0.) dint(a.xy, a.z, mode.y, a.w, d);
    else if (mode.x == 1.) dtime(a.xy, a.z, mode.y, d);
    else dfloat(a.xy, a.z, mode.y, d);
    for (int k = 2; k < 8; ++k) {
        vec4 g = probeInput(k);
        if (g.y > 0.) { dglyph(a.xy - vec2(g.x, 0.), g.y, .7 * mode.y, dd); e = min(e, dd); }
        if (g.w > 0.) { dglyph(a.xy - vec2(g.z, 0.), g.w, .7 * mode.y, dd); e = min(e, dd); }
    }
    r = vec4(d, e, 0., 0.);
)glsl";

void expectRows(const std::vector<NumberCase>& cases) {
  std::vector<std::vector<Vec4>> rows;
  std::vector<size_t> caseOf;
  for (size_t c = 0; c < cases.size(); ++c) {
    const NumberCase& n = cases[c];
    const std::vector<Placed> glyphs = layOut(n.shown);
    ASSERT_LE(glyphs.size(), 12u);
    std::vector<Vec4> columns(8, Vec4{0, 0, 0, 0});
    columns[1] = {static_cast<float>(n.kind), kSize, 0, 0};
    for (size_t g = 0; g < glyphs.size(); ++g) {
      Vec4& col = columns[2 + g / 2];
      if (g % 2 == 0) {
        col.x = glyphs[g].x;
        col.y = glyphs[g].ordinal;
      } else {
        col.z = glyphs[g].x;
        col.w = glyphs[g].ordinal;
      }
    }
    // Sample every position's cell, one beyond the row, and the anchor's surroundings.
    const int positions = static_cast<int>(std::string(n.shown).size()) + 1;
    for (int k = -1; k < positions; ++k) {
      for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
          const float x = (2.f * static_cast<float>(k) - 0.7f + 0.4f * static_cast<float>(i)) * kSize;
          const float y = 0.3f * static_cast<float>(j) * kSize;
          columns[0] = {x, y, n.num, 4};
          rows.push_back(columns);
          caseOf.push_back(c);
        }
      }
    }
  }
  const std::vector<Vec4> out = evaluateTextProbe(textProbe(kNumberProbe), rows);
  ASSERT_EQ(out.size(), rows.size());
  std::vector<int> inked(cases.size(), 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const NumberCase& n = cases[caseOf[i]];
    ASSERT_NEAR(out[i].x, out[i].y, 1e-7) << "number " << n.num << " shown as \"" << n.shown << "\" at ("
                                          << rows[i][0].x / kSize << ", " << rows[i][0].y / kSize << ") sizes";
    inked[caseOf[i]] += out[i].x < 0 ? 1 : 0;
  }
  for (size_t c = 0; c < cases.size(); ++c) EXPECT_GT(inked[c], 0) << "nothing drawn for " << cases[c].num;
}

TEST(NumberRow, IntegersAreRightAlignedWithBlankLeadingZeros) {
  expectRows({
      {Kind::Int, 0, "    0"},
      {Kind::Int, 7, "    7"},
      {Kind::Int, 250, "  250"},
      {Kind::Int, 999, "  999"},
      {Kind::Int, 345, "  345"},
      {Kind::Int, 1000, " 1000"},
      {Kind::Int, -5, "-    5"},
      {Kind::Int, -250, "-  250"},
  });
}

TEST(NumberRow, TimeShowsMinutesAndSeconds) {
  expectRows({
      {Kind::Time, 0, "00:00"},
      {Kind::Time, 12.3456f, "00:12"},
      {Kind::Time, 59.9f, "00:59"},
      {Kind::Time, 61, "01:01"},
      {Kind::Time, 100, "01:40"},
  });
}

TEST(NumberRow, FloatsShowSixDigitsAndATwoDigitExponent) {
  expectRows({
      {Kind::Float, 0, "0.00000e-15"},
      {Kind::Float, -0.5f, "-5.00000e-01"},
      {Kind::Float, 1234.5f, "1.23450e03"},
      {Kind::Float, 7, "7.00000e00"},
      {Kind::Float, 0.001f, "1.00000e-03"},
  });
}

}  // namespace
