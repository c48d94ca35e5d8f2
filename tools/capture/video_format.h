// Which container and codecs a capture is written with, chosen by the file's extension:
// .mp4 holds H.264 (yuv420p) and AAC; .mkv holds H.264 or FFV1 (lossless RGB) and FLAC.
#pragma once

#include <optional>
#include <string>

enum class VideoContainer { Mp4, Matroska };
enum class VideoCodec { H264, Ffv1 };
enum class AudioCodec { Aac, Flac };

struct VideoFormat {
  VideoContainer container;
  VideoCodec videoCodec;
  AudioCodec audioCodec;
};

// The format for `path` with the video codec named `codecName` ("h264", "ffv1"; empty for
// the container's default, H.264). Nothing with *problem set for an unknown extension or a
// codec the container does not take.
std::optional<VideoFormat> chooseVideoFormat(const std::string& path, const std::string& codecName,
                                             std::string* problem);

// Whether the video codec needs even sides (4:2:0 chroma is sampled per 2 x 2 pixels).
bool needsEvenSides(VideoCodec codec);

// FFmpeg's names: the muxer for the container.
const char* muxerName(VideoContainer container);
