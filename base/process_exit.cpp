#include "base/process_exit.h"

#include <cstdio>
#include <cstdlib>

// The sanitizer build ends through exit, whose handlers run the leak check; the production
// ends at once with _Exit.
#ifndef OMBREVALISSE_END_THROUGH_EXIT
#define OMBREVALISSE_END_THROUGH_EXIT 0
#endif

void endProcess(int code) {
  std::fflush(nullptr);
  if constexpr (OMBREVALISSE_END_THROUGH_EXIT != 0) {
    std::exit(code);
  } else {
    std::_Exit(code);
  }
}
