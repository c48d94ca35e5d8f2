/*
 * Maps an output path and a codec name to a container, a video codec and an audio codec. The
 * extension alone fixes the container and the sound codec; the codec name can then change only the
 * video codec, so an unusable extension is reported before an unusable codec name. Each failure
 * returns nothing and writes its message through `problem`, which therefore has to point to a
 * string.
 */
#include "tools/capture/video_format.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "out.d/clip" gives an empty extension,
  // "a/clip.MKV" gives ".mkv".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

std::optional<VideoFormat> chooseVideoFormat(const std::string& path, const std::string& codecName,
                                             std::string* problem) {
  const std::string extension = lowerExtension(path);
  std::optional<VideoFormat> format;
  if (extension == ".mp4") format = VideoFormat{VideoContainer::Mp4, VideoCodec::H264, AudioCodec::Aac};
  if (extension == ".mkv") format = VideoFormat{VideoContainer::Matroska, VideoCodec::H264, AudioCodec::Flac};
  if (!format) {
    *problem = "--out needs a file name ending in .mp4 or .mkv" +
               (extension.empty() ? std::string() : ", not " + extension);
    return std::nullopt;
  }
  if (codecName.empty() || codecName == "h264") return format;
  if (codecName == "ffv1") {
    if (format->container != VideoContainer::Matroska) {
      *problem = "--codec ffv1 needs a .mkv file";
      return std::nullopt;
    }
    // The container and the sound codec stay as the extension set them, so FFV1 is paired with
    // FLAC.
    format->videoCodec = VideoCodec::Ffv1;
    return format;
  }
  *problem = "--codec needs h264 or ffv1";
  return std::nullopt;
}

bool needsEvenSides(VideoCodec codec) { return codec == VideoCodec::H264; }

const char* muxerName(VideoContainer container) {
  return container == VideoContainer::Mp4 ? "mp4" : "matroska";
}
