// Sound matched by correlation: for a device that may resample or mix.
#pragma once

#include <optional>
#include <vector>

// The first frame louder than the noise floor at or after `from`, or -1.
long firstLoud(const std::vector<float>& s, long from);

// The recording holds silence, then the reference from its first frame (nothing of the
// buffer before it); with a pause of S seconds, a silent stretch of about S seconds after
// which the sound goes on where it stopped. Returns the exit code.
int compareSoundCorrelated(const std::vector<float>& recording, const std::vector<float>& reference,
                           std::optional<double> pause);
