/*
 * Sends each text to standard error, flushed, before the optional sink gets it.
 */
#include "base/debug_log.h"

#include <cstdio>

namespace {
DebugLogSink sink = nullptr;
}

void setDebugLogSink(DebugLogSink s) { sink = s; }

void writeDebugLog(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
  if (sink != nullptr) sink(text);
}
