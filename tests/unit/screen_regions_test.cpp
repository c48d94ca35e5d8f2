#include "render/screen_regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/text_data.h"

namespace {

bool contains(const PixelRect& r, int x, int y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

struct Size {
  int w, h;
};
const Size kSizes[] = {{320, 180}, {640, 360}, {1280, 720}, {1920, 1080}, {640, 480}, {1280, 1024}, {64, 36}};

TEST(ScreenRegions, TheBandHoldsEveryRowAboveTheBandLine) {
  for (const Size s : kSizes) {
    const PixelRect band = hudBandRect(s.w, s.h);
    EXPECT_EQ(band.x0, 0);
    EXPECT_EQ(band.x1, s.w);
    EXPECT_EQ(band.y1, s.h);
    for (int row = 0; row < s.h; ++row) {
      const double uvY = (row + 0.5) / s.h - 0.5;
      if (uvY > 0.38) {
        EXPECT_GE(row, band.y0) << s.w << " x " << s.h;
      }
    }
    // And only a few rows more.
    EXPECT_GE(band.y0, 0.88 * s.h - 4) << s.w << " x " << s.h;
  }
}

TEST(ScreenRegions, TheTitleCardRectangleHoldsTheCardAndItsFrameLine) {
  for (const Size s : kSizes) {
    const PixelRect card = titleCardRect(s.w, s.h);
    const double a = double(s.w) / s.h;
    // The corners of the strings' rectangles grown by the frame line's outer edge (0.096)
    // and the soft edge of 1.5 pixels, in window pixels, where they lie inside the window.
    const double grow = 0.096 + 1.5 / s.h;
    for (double ux : {-0.64 - grow, 0.08 + grow}) {
      for (double uy : {-0.055 - grow, 0.055 + grow}) {
        const int x = static_cast<int>(std::floor((ux + 0.5 * a) * s.h));
        const int y = static_cast<int>(std::floor((uy + 0.5) * s.h));
        if (x < 0 || x >= s.w) continue;
        EXPECT_TRUE(contains(card, x, y)) << s.w << " x " << s.h << " at " << x << ", " << y;
      }
    }
    EXPECT_LE(card.y1, hudBandRect(s.w, s.h).y0);
    EXPECT_GE(card.x0, 0);
    EXPECT_LE(card.x1, s.w);
  }
}

TEST(ScreenRegions, TheBandTextRectanglesHoldTheTextInsideTheBand) {
  for (const Size s : kSizes) {
    const double a = double(s.w) / s.h;
    const PixelRect band = hudBandRect(s.w, s.h);
    const PixelRect left = hudBandLeftTextRect(s.w, s.h);
    const PixelRect right = hudBandRightTextRect(s.w, s.h);
    // Corners of the text's boxes in uv (the group name's first cell and the longest
    // credit's end; the clock's first and last glyph squares), with its outline and soft
    // edge, where they lie inside the window.
    const double edge = 0.004 + 1.5 / s.h;
    double longest = 0;
    for (int i = 4; i <= 8; ++i) longest = std::max(longest, double(textStrings()[i].size()));
    const double creditsEnd = -0.2475 * a + 0.004 * (2 * longest - 3) + edge;
    struct Corner {
      double ux, uy;
      const PixelRect* rect;
    };
    const Corner corners[] = {
        {-0.3825 * a - 0.06 - edge, 0.43 - edge, &left},   {-0.3825 * a - 0.06 - edge, 0.47 + edge, &left},
        {creditsEnd, 0.4684, &left},                        {creditsEnd, 0.4316, &left},
        {0.43875 * a - 0.021 - edge, 0.436 - edge, &right}, {0.43875 * a + 0.087 + edge, 0.4865 + edge, &right},
    };
    for (const Corner& c : corners) {
      const int x = static_cast<int>(std::floor((c.ux + 0.5 * a) * s.h));
      const int y = static_cast<int>(std::floor((c.uy + 0.5) * s.h));
      if (x < 0 || x >= s.w || y < 0 || y >= s.h) continue;
      EXPECT_TRUE(contains(*c.rect, x, y)) << s.w << " x " << s.h << " at " << x << ", " << y;
    }
    for (const PixelRect* r : {&left, &right}) {
      EXPECT_GE(r->y0, band.y0) << s.w << " x " << s.h;
      EXPECT_GE(r->x0, 0) << s.w << " x " << s.h;
      EXPECT_LE(r->x1, s.w) << s.w << " x " << s.h;
      EXPECT_LE(r->y1, s.h) << s.w << " x " << s.h;
    }
    // Apart at every size a presentation runs at, so that each draws with its own build.
    if (s.h >= 180) {
      EXPECT_TRUE(isEmpty(clipped(left, right))) << s.w << " x " << s.h;
    }
  }
}

TEST(ScreenRegions, TheTitleCardReachesTheBandOnlyInTinyFrames) {
  // The sizes a presentation runs at keep the two apart, so the lighter builds draw them.
  for (const Size s : kSizes) EXPECT_FALSE(titleCardReachesBand(s.w, s.h)) << s.w << " x " << s.h;
  // Where the card, grown by its spare pixels, meets the band's first rows.
  const Size tiny[] = {{7, 5}, {16, 9}, {28, 16}, {29, 17}};
  for (const Size s : tiny) EXPECT_TRUE(titleCardReachesBand(s.w, s.h)) << s.w << " x " << s.h;
}

TEST(ScreenRegions, TheEmblemRectangleHoldsEveryRayThatCanMeetTheCube) {
  for (const Size s : kSizes) {
    const PixelRect emblem = emblemRect(s.w, s.h);
    const double reach = 0.2 * std::sqrt(3.0) / std::sqrt(1.0 - 0.12) / 10.0;  // screen heights
    const double cx = 0.05 * s.w, cy = 0.95 * s.h;
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= reach * s.h + 1.0) {
          ASSERT_TRUE(contains(emblem, x, y)) << s.w << " x " << s.h << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(ScreenRegions, TheTimeBoundLayersShowOnlyInsideTheirWindows) {
  struct Case {
    double t;
    bool card, mosaic;
  };
  const Case cases[] = {{9.8, false, false},   {10.0, true, false},  {12.0, true, false},  {15.0, true, false},
                        {15.2, false, false},  {61.233, false, true}, {66.0, false, true}, {72.385, false, true},
                        {72.5, false, false}, {0.0, false, false},  {100.0, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(titleCardMayShow(c.t), c.card) << c.t;
    EXPECT_EQ(mosaicMayShow(c.t), c.mosaic) << c.t;
  }
}

TEST(ScreenRegions, TheRectanglesAroundAHoleTileTheAreaOnce) {
  const PixelRect area = {0, 0, 40, 30};
  const PixelRect holes[] = {{10, 5, 20, 15}, {-5, -5, 10, 10}, {30, 20, 50, 40}, {0, 0, 40, 30}, {50, 50, 60, 60}, {0, 0, 0, 0}};
  for (const PixelRect& hole : holes) {
    PixelRect parts[4];
    const int n = rectsAround(area, hole, parts);
    for (int y = area.y0; y < area.y1; ++y) {
      for (int x = area.x0; x < area.x1; ++x) {
        int covered = contains(hole, x, y) ? 1 : 0;
        for (int i = 0; i < n; ++i) covered += contains(parts[i], x, y) ? 1 : 0;
        ASSERT_EQ(covered, 1) << x << ", " << y << " with hole " << hole.x0 << "," << hole.y0;
      }
    }
  }
}

TEST(ScreenRegions, TheRectanglesAroundTwoHolesTileTheAreaOnce) {
  const PixelRect area = {0, 0, 40, 30};
  struct Case {
    PixelRect a, b;
  };
  const Case cases[] = {
      {{2, 5, 12, 20}, {25, 8, 38, 28}},  // apart
      {{5, 5, 20, 20}, {15, 10, 30, 25}},  // overlapping
      {{-5, -5, 45, 35}, {10, 10, 20, 20}},  // the first covers the area
      {{0, 0, 0, 0}, {30, 20, 50, 40}},  // one empty, one past the edge
      {{50, 50, 60, 60}, {0, 0, 0, 0}},  // none inside
  };
  for (const Case& c : cases) {
    PixelRect parts[16];
    const int n = rectsAroundTwo(area, c.a, c.b, parts);
    for (int y = area.y0; y < area.y1; ++y) {
      for (int x = area.x0; x < area.x1; ++x) {
        int covered = 0;
        for (int i = 0; i < n; ++i) covered += contains(parts[i], x, y) ? 1 : 0;
        const bool inHole = contains(c.a, x, y) || contains(c.b, x, y);
        ASSERT_EQ(covered, inHole ? 0 : 1) << x << ", " << y << " with holes at " << c.a.x0 << "," << c.a.y0
                                           << " and " << c.b.x0 << "," << c.b.y0;
      }
    }
  }
  PixelRect parts[16];
  EXPECT_EQ(rectsAroundTwo({5, 5, 5, 9}, {0, 0, 1, 1}, {0, 0, 0, 0}, parts), 0);  // an empty area has no parts
}

}  // namespace
