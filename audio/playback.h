// Playback of the soundtrack and the demo clock derived from it.
#pragma once

// Opens the audio output (not yet playing).
void openWaveDevice();

// Starts playing from the start time of scene `sceneIndex` of the timeline.
void startPlayback(int sceneIndex);

// Pauses or resumes; does nothing before playback has started.
void togglePause();

// The presentation time in seconds; stands still while paused.
double readClock();
