#include "base/process_exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

// The sanitizer build ends through exit, whose handlers run the leak check; the production
// ends at once with _Exit.
#ifndef OMBREVALISSE_END_THROUGH_EXIT
#define OMBREVALISSE_END_THROUGH_EXIT 0
#endif

namespace {

std::atomic<void (*)()> beforeEnd{nullptr};
std::atomic<void (*)()> endHook{nullptr};

}  // namespace

void setBeforeProcessEnd(void (*hook)()) { beforeEnd.store(hook); }

void setProcessEndHook(void (*hook)()) { endHook.store(hook); }

void runProcessEndHooks() {
  // Each hook is taken, not read: an ending that starts while a hook runs (or from within it)
  // does not run that hook again. The sound fades out first, then the desktop gets its mode.
  if (void (*hook)() = beforeEnd.exchange(nullptr)) hook();
  if (void (*hook)() = endHook.exchange(nullptr)) hook();
}

void endProcess(int code) {
  runProcessEndHooks();
  std::fflush(nullptr);
  if constexpr (OMBREVALISSE_END_THROUGH_EXIT != 0) {
    std::exit(code);
  } else {
    std::_Exit(code);
  }
}
