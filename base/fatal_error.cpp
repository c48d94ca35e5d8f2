/*
 * Reports a fatal message on standard error before calling the presenter, so the text is out even
 * while a message box waits.
 */
#include "base/fatal_error.h"

#include <cstdio>

#include "base/process_exit.h"

namespace {
FatalMessagePresenter presenter = nullptr;
}

void setFatalMessagePresenter(FatalMessagePresenter p) { presenter = p; }

void fatalError(const char* message) {
  std::fprintf(stderr, "ombrevalisse: %s\n", message);
  if (presenter != nullptr) presenter(message);
  endProcess(kFatalExitCode);
}
