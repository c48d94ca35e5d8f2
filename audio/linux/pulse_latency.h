// How long the sound server still holds this process's played sound before it is heard:
// asked of PulseAudio (or a server that speaks its protocol) on a connection of our own,
// as the sum of the buffer and sink latencies of the process's playback streams.
#pragma once

// Connects to the sound server; false when none answers (then nothing is ever reported).
bool startPulseLatencyWatch();

// Ends the connection and its thread (before a new start, when the server went away).
void stopPulseLatencyWatch();

// Asks for a fresh figure unless an answer is still awaited; returns at once. The answer
// comes on the server connection's own thread as `onLatency(seconds)`.
void requestPulseLatency(void (*onLatency)(double seconds));
