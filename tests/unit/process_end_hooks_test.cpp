// The hooks every ending runs: the sound's fade first, then the display mode, each once
// however many endings start (a stop signal's thread and endProcess may both reach them).
#include <gtest/gtest.h>

#include <string>

#include "base/process_exit.h"

namespace {

std::string ran;

void fadeSound() { ran += "fade "; }
void giveModeBack() { ran += "mode "; }
void endAgainFromAHook() {
  ran += "again ";
  runProcessEndHooks();  // an ending that starts within a hook does not run that hook again
}

TEST(ProcessEndHooks, RunInOrderAndOnlyOnce) {
  struct Case {
    void (*beforeEnd)();
    void (*endHook)();
    const char* expected;
  };
  const Case cases[] = {
      {fadeSound, giveModeBack, "fade mode "},
      {fadeSound, nullptr, "fade "},
      {nullptr, giveModeBack, "mode "},
      {nullptr, nullptr, ""},
      {endAgainFromAHook, giveModeBack, "again mode "},
  };
  for (const Case& c : cases) {
    ran.clear();
    setBeforeProcessEnd(c.beforeEnd);
    setProcessEndHook(c.endHook);
    runProcessEndHooks();
    runProcessEndHooks();
    EXPECT_EQ(ran, c.expected);
  }
  setBeforeProcessEnd(nullptr);
  setProcessEndHook(nullptr);
}

}  // namespace
