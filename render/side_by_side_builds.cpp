#include "render/side_by_side_builds.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "audio/sound_renderer.h"
#include "gl/shared_gl_contexts.h"
#include "render/frame_pipeline.h"

namespace {

// Two more builds than there are warm-up steps; the steps are few (checked at start).
constexpr int kMaxBuilds = 16;

// At most this many workers: beyond it the rasterizer's own threads and the loader's
// synthesis have too little of the machine left.
constexpr unsigned kMaxWorkers = 6;

struct BuildState {
  bool started = false;
  int buildCount = 0;
  int liveWorkers = 0;     // workers whose context is current
  int runningWorkers = 0;  // threads not yet ended
  std::array<const char*, kSynthesizerBuilds> synthSources{};
  std::array<SynthesizerPart, kSynthesizerBuilds> synthParts{};
  std::array<std::atomic<GLuint>, kSynthesizerBuilds> synthPrograms{};
  std::array<std::atomic<bool>, kMaxBuilds> done{};
  std::deque<int> posted;  // builds handed over and not yet taken
  std::mutex mutex;
  std::condition_variable changed;
};

BuildState builds;

bool isTrueText(const char* text) {
  if (text == nullptr) return false;
  std::string value(text);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "1" || value == "true" || value == "y" || value == "yes";
}

void runBuild(int build) {
  if (build < kSynthesizerBuilds) {
    const size_t index = static_cast<size_t>(build);
    if (builds.synthSources[index] == nullptr) return;  // nothing to build
    const GLuint program = compileAndLinkSynthesizer(builds.synthSources[index]);
    warmUpSynthesizerHere(program, builds.synthParts[index]);
    builds.synthPrograms[index] = program;
  } else {
    warmUpStepHere(build - kSynthesizerBuilds);
  }
  // Done means usable on the other contexts.
  glFinish();
}

bool allDone() {
  for (int build = 0; build < builds.buildCount; ++build) {
    if (!builds.done[static_cast<size_t>(build)]) return false;
  }
  return true;
}

// A worker: its context current, then the builds as they are posted until all are done. A
// worker whose context cannot be made current leaves the builds to the others; when none is
// left, the builds count as done and the loader's own steps do the work.
void work(const SharedGlContextMaker* maker, void* context) {
  const bool current = maker->makeCurrent(context);
  if (!current) maker->release(context);
  std::unique_lock<std::mutex> lock(builds.mutex);
  if (!current) {
    if (--builds.liveWorkers == 0) {
      for (auto& done : builds.done) done = true;
      builds.posted.clear();
    }
    --builds.runningWorkers;
    builds.changed.notify_all();
    return;
  }
  while (true) {
    builds.changed.wait(lock, [] { return !builds.posted.empty() || allDone(); });
    if (builds.posted.empty()) break;
    const int build = builds.posted.front();
    builds.posted.pop_front();
    lock.unlock();
    runBuild(build);
    lock.lock();
    builds.done[static_cast<size_t>(build)] = true;
    builds.changed.notify_all();
  }
  maker->release(context);
  --builds.runningWorkers;
  builds.changed.notify_all();
}

}  // namespace

bool driverDiskCacheOff(const char* shaderCacheDisable, const char* glslCacheDisable) {
  return isTrueText(shaderCacheDisable) || isTrueText(glslCacheDisable);
}

bool driverDiskCacheOff() {
  return driverDiskCacheOff(std::getenv("MESA_SHADER_CACHE_DISABLE"), std::getenv("MESA_GLSL_CACHE_DISABLE"));
}

bool startSideBySideBuilds() {
  {
    // A loading after another (tools and tests): once the last one's builds are all done,
    // its workers end by themselves. Its programs are not this loading's, whether or not
    // this one builds side by side.
    std::unique_lock<std::mutex> lock(builds.mutex);
    if (builds.started && !allDone()) return false;
    builds.changed.wait(lock, [] { return builds.runningWorkers == 0; });
    builds.started = false;
    for (auto& program : builds.synthPrograms) program = 0;
    builds.synthSources = {};
  }
  const SharedGlContextMaker* maker = sharedGlContextMaker();
  if (maker == nullptr || driverDiskCacheOff()) return false;
  const int count = kSynthesizerBuilds + warmUpStepCount();
  if (count > kMaxBuilds) return false;
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  const unsigned wanted = std::min({kMaxWorkers, cores - 1, static_cast<unsigned>(count)});
  std::array<void*, kMaxWorkers> contexts{};
  unsigned made = 0;
  while (made < wanted && (contexts[made] = maker->create()) != nullptr) ++made;
  if (made == 0) return false;
  builds.buildCount = count;
  for (auto& done : builds.done) done = false;
  builds.liveWorkers = static_cast<int>(made);
  builds.runningWorkers = static_cast<int>(made);
  builds.posted.clear();
  builds.started = true;
  // The workers end by themselves when every build is done; a run that ends sooner ends
  // them with the process.
  for (unsigned i = 0; i < made; ++i) std::thread(work, maker, contexts[i]).detach();
  return true;
}

void postSideBySideBuild(int build, const char* synthSource, SynthesizerPart part) {
  if (!builds.started || build < 0 || build >= builds.buildCount) return;
  glFinish();  // what the build uses, made on this context, complete before a worker uses it
  {
    std::lock_guard<std::mutex> lock(builds.mutex);
    if (builds.done[static_cast<size_t>(build)]) return;  // no worker left to take it
    if (build < kSynthesizerBuilds) {
      builds.synthSources[static_cast<size_t>(build)] = synthSource;
      builds.synthParts[static_cast<size_t>(build)] = part;
    }
    builds.posted.push_back(build);
  }
  builds.changed.notify_all();
}

bool sideBySideBuildDone(int build) {
  if (!builds.started || build < 0 || build >= builds.buildCount) return true;
  return builds.done[static_cast<size_t>(build)];
}

bool waitForSideBySideBuild(int build, double seconds) {
  if (sideBySideBuildDone(build)) return true;
  std::unique_lock<std::mutex> lock(builds.mutex);
  return builds.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [build] { return builds.done[static_cast<size_t>(build)].load(); });
}

GLuint sideBySideSynthesizer(int build) {
  if (build < 0 || build >= kSynthesizerBuilds) return 0;
  return builds.synthPrograms[static_cast<size_t>(build)];
}
