// `ombrevalisse-render soundtrack`: renders the whole soundtrack headless into a WAV file.
#pragma once

// argv[0] is "soundtrack". Returns the process exit code: 0 on success, 2 for bad
// arguments, 1 when no headless OpenGL is available or the file cannot be written.
int runSoundtrackCommand(int argc, char** argv);
