#include "base/process_exit.h"

#include <cstdio>
#include <cstdlib>

// The sanitizer build ends through exit, whose handlers run the leak check; the production
// ends at once with _Exit.
#ifndef OMBREVALISSE_END_THROUGH_EXIT
#define OMBREVALISSE_END_THROUGH_EXIT 0
#endif

namespace {
void (*beforeEnd)() = nullptr;
}  // namespace

void setBeforeProcessEnd(void (*hook)()) { beforeEnd = hook; }

void endProcess(int code) {
  // Taken out first: an end from within the hook ends at once.
  if (void (*hook)() = beforeEnd; hook != nullptr) {
    beforeEnd = nullptr;
    hook();
  }
  std::fflush(nullptr);
  if constexpr (OMBREVALISSE_END_THROUGH_EXIT != 0) {
    std::exit(code);
  } else {
    std::_Exit(code);
  }
}
