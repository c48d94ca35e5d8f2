// `ombrevalisse-render video`: captures a stretch of the production, picture and sound, as
// the production shows and plays it, into a video file (.mp4: H.264 and AAC; .mkv: H.264 or
// FFV1 and FLAC) or into a numbered PNG sequence.
#pragma once

// argv[0] is "video". Returns the process exit code: 0, 1 on a run-time failure (no
// headless OpenGL, a place that cannot be written), 2 on bad arguments, 128 plus the
// signal's number when stopped by SIGINT or SIGTERM. Nothing is left under the requested
// name unless the capture is complete.
int runVideoCommand(int argc, char** argv);
