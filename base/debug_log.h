// The debug log: failures the production goes on from (a shader that does not compile, a
// program that does not link) are written here, to standard error and to the platform's
// debugger channel where it has one.
#pragma once

// Receives each log text as well as standard error; a platform installs one.
using DebugLogSink = void (*)(const char* text);

// Installs the platform's sink; nullptr leaves standard error alone.
void setDebugLogSink(DebugLogSink sink);

// Writes `text` (one or more whole lines) to the log.
void writeDebugLog(const char* text);
