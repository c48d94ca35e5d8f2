// Reads a video file back with libavformat and libavcodec, for checking captures: its
// streams, every picture as RGBA and the whole sound as interleaved floats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedVideo {
  int videoStreams = 0;
  int audioStreams = 0;
  std::string videoCodec;
  std::string audioCodec;
  double durationSeconds = 0;           // the container's duration
  int width = 0;
  int height = 0;
  double frameRate = 0;
  std::vector<std::vector<uint8_t>> frames;  // RGBA, top row first
  std::vector<double> framePtsSeconds;
  int sampleRate = 0;
  std::vector<float> sound;             // interleaved stereo, -1 .. 1
  double firstSoundPtsSeconds = 0;
};

// Decodes the whole of `path`. False with *error when it cannot be read.
bool readVideoFile(const std::string& path, DecodedVideo* video, std::string* error);

// Peak signal-to-noise ratio of the RGB channels of two RGBA pictures of the same size, in dB.
double rgbPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The same for the pictures' luma (BT.709 weights of R, G and B). A 4:2:0 video keeps the
// luma at every pixel and the colour at every second one in each direction, so this is the
// measure of how well a frame came through; the RGB measure also counts the colour detail
// that 4:2:0 cannot hold (on this material about 33 dB even for a lossless 4:2:0 encoding).
double lumaPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
