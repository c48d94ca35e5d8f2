// `ombrevalisse-render soundtrack`: renders the soundtrack headless into a WAV file: the
// song's 100 seconds, or with --whole-buffer the whole SampleBuffer (whose length depends on
// the block size).
#pragma once

// argv[0] is "soundtrack". Returns the process exit code: 0 on success, 2 for bad
// arguments, 1 when no headless OpenGL is available or the file cannot be written, 128 plus
// the signal's number when stopped by SIGINT or SIGTERM.
int runSoundtrackCommand(int argc, char** argv);
