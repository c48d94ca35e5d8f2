// GL contexts that share their objects (programs, textures) with the presentation's, for
// work on other threads during loading. The presentation backend supplies the maker (each
// OS makes them its own way); tools and tests supply one or none.
#pragma once

struct SharedGlContextMaker {
  // On the thread whose context is current (the presentation's): a new context sharing its
  // objects, not current anywhere; the calling thread's context stays current. Null when
  // none can be made.
  void* (*create)();
  // On a worker thread: makes `context` current there; false when it cannot be.
  bool (*makeCurrent)(void* context);
  // On the same worker thread, as it ends (after makeCurrent, whatever it returned): leaves
  // no context current there and frees what the platform keeps for the thread.
  void (*release)(void* context);
};

// Installs the maker (nullptr: none; work then stays on the presentation's thread).
void setSharedGlContextMaker(const SharedGlContextMaker* maker);
const SharedGlContextMaker* sharedGlContextMaker();
