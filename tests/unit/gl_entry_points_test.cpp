#include <gtest/gtest.h>

#include <cstring>

#include "base/fatal_error.h"
#include "gl/gl_api.h"

namespace {

int dummyFunction = 0;

// Answers every name with an address except the one under test.
const char* refusedName = nullptr;
void* lookUpAllBut(const char* name) {
  if (refusedName != nullptr && std::strcmp(name, refusedName) == 0) return nullptr;
  return &dummyFunction;
}

// wglGetProcAddress's failure answers must count as missing too.
void* lookUpSmallValues(const char* name) {
  if (std::strcmp(name, "glUseProgram") == 0) return reinterpret_cast<void*>(static_cast<intptr_t>(2));
  return &dummyFunction;
}

TEST(GlEntryPoints, FillsTheTableFromTheLookup) {
  refusedName = "glGetProgramInfoLog";  // optional: its absence is no error
  loadGlEntryPoints(lookUpAllBut);
  EXPECT_EQ(reinterpret_cast<void*>(gl.createShader), &dummyFunction);
  EXPECT_EQ(reinterpret_cast<void*>(gl.uniform1i), &dummyFunction);
  EXPECT_EQ(gl.getProgramInfoLog, nullptr);
  gl = {};
}

TEST(GlEntryPoints, AMissingRequiredEntryPointEndsTheProcessNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int i = 0; i < kRequiredGlEntryPointCount; ++i) {
    refusedName = requiredGlEntryPointName(i);
    EXPECT_EXIT(loadGlEntryPoints(lookUpAllBut), ::testing::ExitedWithCode(kFatalExitCode), refusedName);
  }
  EXPECT_EXIT(loadGlEntryPoints(lookUpSmallValues), ::testing::ExitedWithCode(kFatalExitCode), "glUseProgram");
}

}  // namespace
