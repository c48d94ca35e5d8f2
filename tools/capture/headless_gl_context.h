// A GL 3.0 compatibility context without a display, for tools, tests and benchmarks:
// EGL on Mesa's surfaceless platform, with a pbuffer standing in for the window.
#pragma once

#include <string>

struct SharedGlContextMaker;

// Creates the context once per process (later calls reuse it), makes a width x height
// pbuffer current as framebuffer 0 and loads the GL entry points. On failure returns false
// and describes why in *error.
bool createHeadlessGlContext(int width, int height, std::string* error);

// Looks a GL entry point up by name through EGL (for the few that the tools use beyond the
// production's table).
void* lookUpHeadlessGlFunction(const char* name);

// Makes contexts sharing the headless context's objects (once it exists), each with a 1 x 1
// pbuffer of its config: for setSharedGlContextMaker in benchmarks and tests of loading.
const SharedGlContextMaker* headlessSharedContextMaker();
