// `ombrevalisse-render frame`: draws the whole frame of one time headless into a PNG.
#pragma once

// argv[0] is "frame". Returns the process exit code: 0, 1 on a runtime failure, 2 on bad
// arguments.
int runFrameCommand(int argc, char** argv);
