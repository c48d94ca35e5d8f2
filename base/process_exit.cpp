#include "base/process_exit.h"

#include <cstdio>
#include <cstdlib>

void endProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}
