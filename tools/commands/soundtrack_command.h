// `ombrevalisse-render soundtrack`: renders the soundtrack headless into a WAV file: the
// song's 100 seconds, or with --whole-buffer the whole SampleBuffer (whose length depends on
// the block size).
#pragma once

#include <cstdint>

// The frames the command writes: the song's 100 s (4410000), or with `wholeBuffer` every
// frame of the SampleBuffer for that block side (4423680 to 5242880).
int32_t soundtrackFrameCount(int blockSide, bool wholeBuffer);

// argv[0] is "soundtrack". Returns the process exit code: 0 on success, 2 for bad
// arguments, 1 when no headless OpenGL is available or the file cannot be written, 128 plus
// the signal's number when stopped by SIGINT or SIGTERM.
int runSoundtrackCommand(int argc, char** argv);
