// Programs built side by side during loading. The software rasterizer builds a program's
// machine code at its first draw, seconds for a large one, and keeps it in the driver's disk
// cache under a key of the program and the draw's state. Worker threads, each on a context
// sharing the presentation's objects, compile and link the synthesizer and draw every
// program once over one pixel with the state the loader's own draw will have; the loader's
// draw then finds the code in the cache instead of building it. While it waits for a worker
// the loader goes on drawing the loading screen and reading the window's events.
//
// Without the disk cache each context would build its own code, twice the work: the builds
// then stay where they were, in the loader's own steps.
#pragma once

#include "audio/synth_program_source.h"
#include "gl/gl_api.h"

// The builds, in the order the loader needs them. A synthesizer build compiles and links its
// text, then builds its machine code; the synthesizer split in two parts is two builds that
// run side by side, a whole one only the first.
inline constexpr int kSynthesizerBuild = 0;        // the whole synthesizer, or its first part
inline constexpr int kSecondSynthesizerBuild = 1;  // its second part; nothing for a whole one
inline constexpr int kSynthesizerBuilds = 2;
inline int warmUpBuild(int step) { return kSynthesizerBuilds + step; }

// Whether the driver's environment turns its disk cache off (MESA_SHADER_CACHE_DISABLE or
// the older MESA_GLSL_CACHE_DISABLE set to a true value: 1, true, y or yes, any case).
bool driverDiskCacheOff(const char* shaderCacheDisable, const char* glslCacheDisable);
bool driverDiskCacheOff();

// Starts the workers, waiting for builds. False, with nothing started, when there is no
// shared context maker, the disk cache is off or no context could be made.
bool startSideBySideBuilds();

// Hands a build to the workers once what it needs exists on this context (finished here
// first): a synthesizer build its text (kept until the build is done; none for a build with
// nothing to do) and which part of the synthesizer it is, a warm-up step the linked programs
// and their variants, the targets and the text texture.
void postSideBySideBuild(int build, const char* synthSource = nullptr,
                         SynthesizerPart part = SynthesizerPart::Whole);

// Whether the build is done (true for every build when none were started).
bool sideBySideBuildDone(int build);

// Waits until the build is done, at most `seconds`; true when it is.
bool waitForSideBySideBuild(int build, double seconds);

// The program linked by a synthesizer build; 0 when it was not (no worker could take it, or
// it had nothing to build).
GLuint sideBySideSynthesizer(int build = kSynthesizerBuild);
