// Encodes a capture with FFmpeg's libraries: RGBA frames (bottom row first, as the GL reads
// them) converted by libswscale and encoded as H.264 or FFV1, interleaved 16-bit stereo
// converted by libswresample and encoded as AAC or FLAC, both muxed by libavformat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/capture/video_format.h"

struct VideoEncoderSettings {
  VideoFormat format;
  int width;
  int height;
  int fps;
  int crf;           // H.264 constant rate factor: 0 lossless .. 51; lower is better
  int sampleRate;    // audio frames per second
  bool withAudio;
};

class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Opens the encoders and starts the file at `path` (written by name); messages call the
  // file `shownName`. False with *error.
  bool open(const VideoEncoderSettings& settings, const std::string& path, const std::string& shownName,
            std::string* error);

  // Encodes the next picture: frame n gets the presentation time n / fps.
  bool addFrame(const uint8_t* rgbaBottomUp, std::string* error);

  // Appends `frameCount` interleaved stereo frames to the sound.
  bool addAudio(const int16_t* samples, size_t frameCount, std::string* error);

  // Drains the encoders, writes the file's index and closes it, every result checked.
  bool finish(std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The text of an FFmpeg error code.
std::string describeAvError(int code);
