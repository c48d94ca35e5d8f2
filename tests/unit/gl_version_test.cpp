/*
 * Checks that parseGlVersion takes the first major.minor pair from a version string, and that the
 * required entry point names sit at fixed indices, with null on either side of the range.
 */
#include "gl/gl_api.h"

#include <gtest/gtest.h>

namespace {

TEST(GlVersion, ReadsMajorAndMinorFromTheVersionString) {
  struct Case {
    const char* text;
    int major, minor;
  };
  // Text before the number is skipped, so the ES row gives 3 and 2; text without a version and a
  // null pointer both give 0 and 0.
  const Case cases[] = {{"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
                        {"3.0 Mesa 22.3.6", 3, 0},
                        {"2.1 Mesa", 2, 1},
                        {"OpenGL ES 3.2 Mesa", 3, 2},
                        {"garbage", 0, 0},
                        {nullptr, 0, 0}};
  for (const Case& c : cases) {
    const GlVersion v = parseGlVersion(c.text);
    EXPECT_EQ(v.major, c.major) << (c.text ? c.text : "null");
    EXPECT_EQ(v.minor, c.minor) << (c.text ? c.text : "null");
  }
}

TEST(GlVersion, NamesTheRequiredEntryPointsInLookupOrder) {
  EXPECT_EQ(kRequiredGlEntryPointCount, 15);
  EXPECT_STREQ(requiredGlEntryPointName(0), "glCreateShader");
  EXPECT_STREQ(requiredGlEntryPointName(13), "glActiveTexture");
  EXPECT_STREQ(requiredGlEntryPointName(14), "glUniform1i");
  EXPECT_EQ(requiredGlEntryPointName(15), nullptr);
  EXPECT_EQ(requiredGlEntryPointName(-1), nullptr);
}

}  // namespace
