/*
 * Checks that a debug message reaches both standard error and the installed sink, and that a
 * removed sink gets nothing more.
 */
#include "base/debug_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string received;
void keepText(const char* text) { received += text; }

TEST(DebugLog, WritesToStandardErrorAndTheInstalledSink) {
  received.clear();
  setDebugLogSink(keepText);
  testing::internal::CaptureStderr();
  writeDebugLog("shader compile failed: a.glsl\n");
  const std::string err = testing::internal::GetCapturedStderr();
  setDebugLogSink(nullptr);
  // Standard error is no longer captured here, so only `received` could show this text.
  writeDebugLog("not for the sink\n");
  EXPECT_EQ(err, "shader compile failed: a.glsl\n");
  EXPECT_EQ(received, "shader compile failed: a.glsl\n");
}

}  // namespace
