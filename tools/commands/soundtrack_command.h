// `ombrevalisse-render soundtrack`: renders the soundtrack headless into a WAV file: the
// song's 100 seconds, or with --whole-buffer the whole SampleBuffer (whose length depends on
// the block size), or with --blocks only the frames of a few blocks; with --compare it
// measures the render against a reference recording.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The frames the command writes: the song's 100 s (4410000), or with `wholeBuffer` every
// frame of the SampleBuffer for that block side (4423680 to 5242880).
int32_t soundtrackFrameCount(int blockSide, bool wholeBuffer);

// Blocks `first` to `last` of the SampleBuffer, both included.
struct SoundBlockSpan {
  int32_t first = 0;
  int32_t last = 0;
};

// --blocks' value: "N" (block N alone) or "FIRST-LAST" with FIRST <= LAST, each a block of
// the `blockCount` the block size has (0 .. blockCount - 1); nothing otherwise.
std::optional<SoundBlockSpan> parseSoundBlockSpan(const std::string& text, int32_t blockCount);

// The exit code of a --compare run whose render lies beyond the tolerance of its reference.
inline constexpr int kBeyondToleranceExitCode = 3;

// argv[0] is "soundtrack". Returns the process exit code: 0 on success, 2 for bad
// arguments, 1 when no headless OpenGL is available, the file cannot be written or the
// reference cannot be read or holds other frames, 3 (kBeyondToleranceExitCode) when the
// render lies beyond the tolerance of the reference, 128 plus the signal's number when
// stopped by SIGINT or SIGTERM.
int runSoundtrackCommand(int argc, char** argv);
