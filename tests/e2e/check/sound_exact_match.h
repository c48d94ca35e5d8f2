// Sound matched sample for sample: for a device that plays the buffer's words unchanged
// into a null sink whose monitor records exact zeros while nothing plays.
#pragma once

#include <cstdint>
#include <vector>

// First frame at or after `from` whose left or right sample is not zero; -1 if none.
int64_t firstSoundingFrame(const std::vector<int16_t>& s, int64_t from);

// The recording holds zeros until playback starts, the soundtrack from the reference's first
// frame on (fading in over its first few milliseconds, and out and in again at the pause), at
// least one second of zeros while paused, then the soundtrack again from where it stood.
// Checks that the sounding pieces are the reference, in order, starting at its start, and
// that the sound after the pause goes on where it stopped. Returns the exit code.
int compareSoundExactly(const std::vector<int16_t>& recording, const std::vector<int16_t>& reference);
