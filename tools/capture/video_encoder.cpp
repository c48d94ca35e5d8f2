/*
 * Encodes RGBA pictures and 16-bit stereo sound into a video file with FFmpeg's libraries. open()
 * sets up the encoders, converters and muxer and writes the header; addFrame() and addAudio()
 * convert their input and pass it to State::encode, which writes the resulting packets; finish()
 * drains the encoders and writes the trailer. The calls must come in that order, as all of them
 * work on the State that open() makes. Timestamps are running counts of pictures and sound frames,
 * so input has to arrive in order and without gaps.
 */
#include "tools/capture/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <vector>

std::string describeAvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Owns every FFmpeg object of one file. Members stay null until made, and the free functions
// accept null, so open() can return at any failure and leave the cleaning up to the destructor.
struct VideoEncoder::State {
  VideoEncoderSettings settings{};
  std::string path;  // the file's name in messages
  AVFormatContext* muxer = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  // True while the output file is open and the destructor has to close it.
  bool fileOpen = false;
  int64_t framesEncoded = 0;
  int64_t audioFramesEncoded = 0;
  // Sound frames (one sample for each channel) per encoder call, set by openAudio.
  int audioFrameSize = 0;
  std::vector<int16_t> pendingAudio;  // interleaved frames not yet making a whole audio frame

  ~State() {
    av_packet_free(&packet);
    av_frame_free(&picture);
    av_frame_free(&sound);
    sws_freeContext(scaler);
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (muxer != nullptr) {
      // Closed before the muxer is freed, since pb is reached through it.
      if (fileOpen) avio_closep(&muxer->pb);
      avformat_free_context(muxer);
    }
  }

  bool fail(const std::string& what, int code, std::string* error) const {
    *error = what + ": " + describeAvError(code);
    return false;
  }

  // Sends `frame` (null to drain) to `codec` and writes every packet it gives back.
  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error) {
    // The codec has room for this frame because the loop below emptied it after the previous one.
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) return fail("encoding failed", result, error);
    for (;;) {
      result = avcodec_receive_packet(codec, packet);
      // One frame may yield no packet or several, as encoders hold pictures back. EAGAIN means the
      // codec wants more input, AVERROR_EOF that draining is done; both are the normal end.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return fail("encoding failed", result, error);
      // The muxer may change a stream's time base when the header is written, so the codec's units
      // are converted: from 1/60 to 1/15360, a time of 3 becomes 768.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, so the same one serves the next
      // turn.
      result = av_interleaved_write_frame(muxer, packet);
      if (result < 0) return fail("writing " + path + " failed", result, error);
    }
  }

  // Sets up the video codec, its stream, the scaler and the reusable picture. The muxer must exist
  // already, since its flags are read and the stream is added to it.
  bool openVideo(std::string* error) {
    const bool h264 = settings.format.videoCodec == VideoCodec::H264;
    const AVCodec* codec = h264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (codec == nullptr) {
      *error = h264 ? "this FFmpeg has no H.264 encoder (libx264)" : "this FFmpeg has no FFV1 encoder";
      return false;
    }
    video = avcodec_alloc_context3(codec);
    video->width = settings.width;
    video->height = settings.height;
    // One tick is one picture, so a picture's timestamp is just its index.
    video->time_base = AVRational{1, settings.fps};
    video->framerate = AVRational{settings.fps, 1};
    video->sample_aspect_ratio = AVRational{1, 1};
    if (h264) {
      video->pix_fmt = AV_PIX_FMT_YUV420P;
      video->gop_size = 2 * settings.fps;  // a key frame every 2 s, for seeking
      video->color_range = AVCOL_RANGE_MPEG;
      video->colorspace = AVCOL_SPC_BT709;
      video->color_primaries = AVCOL_PRI_BT709;
      video->color_trc = AVCOL_TRC_BT709;
      av_opt_set(video->priv_data, "preset", "medium", 0);
      av_opt_set_double(video->priv_data, "crf", settings.crf, 0);
    } else {
      video->pix_fmt = AV_PIX_FMT_BGR0;  // lossless: the GL's bytes reordered, nothing rounded
      // Every picture is a key frame and decodes without the others.
      video->gop_size = 1;
      av_opt_set_int(video->priv_data, "slicecrc", 1, 0);
      video->level = 3;
    }
    // Such containers keep the codec's headers in the file header, not in the packets. The encoder
    // has to know this before it is opened.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(video, codec, nullptr);
    if (result < 0) return fail("cannot open the video encoder", result, error);
    videoStream = avformat_new_stream(muxer, nullptr);
    // Copied after avcodec_open2, which is what fills in the codec's headers.
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;

    // Source and target sizes are equal, so this converts the pixel format only.
    scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width,
                            settings.height, video->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                            nullptr, nullptr);
    if (scaler == nullptr) {
      *error = "cannot convert RGBA pictures for the video encoder";
      return false;
    }
    if (h264) {
      // Full-range RGB in, BT.709 limited-range YUV out, as the stream says.
      sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                               sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
    picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = settings.width;
    picture->height = settings.height;
    result = av_frame_get_buffer(picture, 0);
    if (result < 0) return fail("cannot allocate a picture", result, error);
    return true;
  }

  // The sound's counterpart of openVideo. Called after it, so the video is the file's first
  // stream.
  bool openAudio(std::string* error) {
    const bool aac = settings.format.audioCodec == AudioCodec::Aac;
    const AVCodec* codec = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_FLAC);
    if (codec == nullptr) {
      *error = aac ? "this FFmpeg has no AAC encoder" : "this FFmpeg has no FLAC encoder";
      return false;
    }
    audio = avcodec_alloc_context3(codec);
    audio->sample_rate = settings.sampleRate;
    av_channel_layout_default(&audio->ch_layout, 2);
    // The AAC encoder takes floats with a plane for each channel, the FLAC one the 16-bit
    // interleaved samples as they come.
    audio->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    audio->time_base = AVRational{1, settings.sampleRate};
    if (aac) audio->bit_rate = 256000;
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(audio, codec, nullptr);
    if (result < 0) return fail("cannot open the audio encoder", result, error);
    audioStream = avformat_new_stream(muxer, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;
    // A codec that accepts any length reports 0; the sound is then cut into pieces of 4096 frames.
    audioFrameSize = audio->frame_size > 0 ? audio->frame_size : 4096;

    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    // The rate is the same on both sides, so only the sample format changes and each call gives
    // back as many frames as it took.
    result = swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, settings.sampleRate,
                                 &stereo, AV_SAMPLE_FMT_S16, settings.sampleRate, 0, nullptr);
    if (result < 0 || (result = swr_init(resampler)) < 0) {
      return fail("cannot convert the sound for the audio encoder", result, error);
    }
    sound = av_frame_alloc();
    sound->format = audio->sample_fmt;
    // Sizes the buffer for a whole audio frame; later calls may set fewer samples but not more.
    sound->nb_samples = audioFrameSize;
    sound->sample_rate = settings.sampleRate;
    av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
    result = av_frame_get_buffer(sound, 0);
    if (result < 0) return fail("cannot allocate a sound frame", result, error);
    return true;
  }

  // Encodes `count` interleaved frames from the start of pendingAudio as one audio frame.
  bool encodeAudioFrame(int count, std::string* error) {
    // The encoder may still refer to the buffer of the frame sent before; this gives the frame a
    // new buffer in that case, so that the sound in use is not overwritten.
    int result = av_frame_make_writable(sound);
    if (result < 0) return fail("cannot allocate a sound frame", result, error);
    // Interleaved sound is a single plane, so one pointer is enough. It points into pendingAudio,
    // which must not change before swr_convert returns.
    const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(pendingAudio.data())};
    sound->nb_samples = count;
    result = swr_convert(resampler, sound->data, count, input, count);
    if (result < 0) return fail("cannot convert the sound", result, error);
    // The time is the number of sound frames sent before this one, in ticks of 1/sampleRate.
    sound->pts = audioFramesEncoded;
    audioFramesEncoded += count;
    // Two samples for each frame, left and right.
    pendingAudio.erase(pendingAudio.begin(), pendingAudio.begin() + 2 * count);
    return encode(audio, audioStream, sound, error);
  }
};

// Defined here, where State is complete, as destroying the pointer to it requires.
VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::open(const VideoEncoderSettings& settings, const std::string& path,
                        const std::string& shownName, std::string* error) {
  // The libraries' own chatter (encoder statistics) would break the progress line; their
  // errors come back as results and are reported by the caller.
  av_log_set_level(AV_LOG_ERROR);
  // A second open() replaces the State, and with it drops a file that was not finished.
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.settings = settings;
  s.path = shownName;
  // The path is passed only as a name here; the file itself is opened below, after both encoders,
  // so a missing encoder leaves no file behind.
  int result = avformat_alloc_output_context2(&s.muxer, nullptr, muxerName(settings.format.container),
                                              path.c_str());
  if (result < 0 || s.muxer == nullptr) return s.fail("cannot start the video file", result, error);
  if (!s.openVideo(error)) return false;
  if (settings.withAudio && !s.openAudio(error)) return false;
  s.packet = av_packet_alloc();

  result = avio_open(&s.muxer->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) return s.fail("cannot write " + shownName, result, error);
  s.fileOpen = true;
  AVDictionary* options = nullptr;
  // The index at the front, so that players and browsers can start before the end arrives.
  if (settings.format.container == VideoContainer::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
  result = avformat_write_header(s.muxer, &options);
  // avformat_write_header leaves the options it did not use in the dictionary, which is still the
  // caller's to free.
  av_dict_free(&options);
  if (result < 0) return s.fail("writing " + shownName + " failed", result, error);
  return true;
}

// Takes width x height x 4 bytes without padding between rows. They are converted before the call
// returns, so the caller may reuse the buffer.
bool VideoEncoder::addFrame(const uint8_t* rgbaBottomUp, std::string* error) {
  State& s = *state_;
  // The encoder may still hold the picture sent before, whose pixels must then stay as they are.
  int result = av_frame_make_writable(s.picture);
  if (result < 0) return s.fail("cannot allocate a picture", result, error);
  // The GL's rows run bottom up: start at the last row and step backwards.
  const int stride = s.settings.width * 4;
  // With a width of 4 and a height of 3, the stride is 16 and the source starts at byte 32; steps
  // of -16 then read rows 2, 1 and 0.
  const uint8_t* source[1] = {rgbaBottomUp + static_cast<size_t>(stride) * (s.settings.height - 1)};
  const int sourceStride[1] = {-stride};
  sws_scale(s.scaler, source, sourceStride, 0, s.settings.height, s.picture->data, s.picture->linesize);
  s.picture->pts = s.framesEncoded++;
  return s.encode(s.video, s.videoStream, s.picture, error);
}

// Collects sound until it fills whole audio frames, so callers may pass any number of frames. With
// an audio frame of 1024 and 1470 added each time, the first call encodes one and keeps 446, the
// second one and keeps 892, the third two and keeps 314.
bool VideoEncoder::addAudio(const int16_t* samples, size_t frameCount, std::string* error) {
  State& s = *state_;
  // A file opened without audio accepts the sound and ignores it, so callers need not tell the two
  // apart.
  if (s.audio == nullptr) return true;
  s.pendingAudio.insert(s.pendingAudio.end(), samples, samples + 2 * frameCount);
  while (s.pendingAudio.size() >= 2 * static_cast<size_t>(s.audioFrameSize)) {
    if (!s.encodeAudioFrame(s.audioFrameSize, error)) return false;
  }
  return true;
}

// Flushes in a fixed order: the leftover sound, then what each encoder still holds, then the
// trailer. Nothing can be added afterwards, as the encoders have been told that their input ended.
bool VideoEncoder::finish(std::string* error) {
  State& s = *state_;
  if (s.audio != nullptr && !s.pendingAudio.empty()) {
    int count = static_cast<int>(s.pendingAudio.size() / 2);
    // Less than one audio frame is left here. Codecs without this capability need a full last
    // frame: 600 frames out of 1024 grow from 1200 samples to 2048.
    if (!(s.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
      s.pendingAudio.resize(2 * static_cast<size_t>(s.audioFrameSize), 0);  // padded with silence
      count = s.audioFrameSize;
    }
    if (!s.encodeAudioFrame(count, error)) return false;
  }
  if (!s.encode(s.video, s.videoStream, nullptr, error)) return false;
  if (s.audio != nullptr && !s.encode(s.audio, s.audioStream, nullptr, error)) return false;
  // Also writes the packets that the muxer was still holding back to interleave the streams.
  int result = av_write_trailer(s.muxer);
  if (result < 0) return s.fail("writing " + s.path + " failed", result, error);
  // Output is buffered, so a full disk may show only when the last bytes go out. The flush forces
  // them, and pb->error keeps a write error from any earlier moment as well.
  avio_flush(s.muxer->pb);
  if (s.muxer->pb->error < 0) return s.fail("writing " + s.path + " failed", s.muxer->pb->error, error);
  // Cleared first, because the file counts as closed even if avio_closep reports an error, and the
  // destructor must not close it again.
  s.fileOpen = false;
  result = avio_closep(&s.muxer->pb);
  if (result < 0) return s.fail("writing " + s.path + " failed", result, error);
  return true;
}
