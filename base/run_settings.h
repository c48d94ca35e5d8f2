// The viewer's choices for one run: written by the launcher, read-only afterwards.
#pragma once

#include <cstdint>

// The run's defaults: what the launcher shows first and the tools assume unless told.
inline constexpr int32_t kDefaultWidth = 1280;
inline constexpr int32_t kDefaultHeight = 720;
inline constexpr int32_t kDefaultFsaaSamples = 36;
inline constexpr int32_t kDefaultSoundBlockSide = 512;

struct RunSettings {
  int32_t width = kDefaultWidth;  // output size in pixels
  int32_t height = kDefaultHeight;
  int32_t fsaaSamples = kDefaultFsaaSamples;  // resolve samples, handed to the shaders as iFSAA
  float soundTextureSize = static_cast<float>(kDefaultSoundBlockSide);  // side of the square sound block
  int32_t samplesPerBlock = kDefaultSoundBlockSide * kDefaultSoundBlockSide;  // its square: stereo frames per block
  int32_t sceneIndex = 0;            // row of the scene timeline to start from
  int32_t mute = 0;                  // 1: the soundtrack is rendered as silence
};

// The settings of this run (one per process).
extern RunSettings runSettings;

// Stereo frames in one sound block of side `side`: one frame per pixel of the square.
constexpr int32_t soundBlockFrames(int32_t side) { return side * side; }

// Sets the side of the square sound block and the frames per block that follow from it.
void setSoundBlockSide(RunSettings& settings, int32_t side);
