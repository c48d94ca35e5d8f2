/*
 * Demuxes a file and decodes one video and one audio stream into memory. readVideoFile opens the
 * input and the decoders, then feeds packets one by one; drain collects the frames each packet
 * releases and passes them to takePicture or takeSound, which convert and append them. The
 * converters are made at the first frame, and a Decoding object shared by these steps owns the
 * FFmpeg objects. The two PSNR functions are independent of this and compare RGBA buffers.
 */
#include "tests/gl/harness/video_file_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace {

// Pointers start as null and the FFmpeg free functions used below accept that, so readVideoFile
// can return at any stage and still release what it had opened.
struct Decoding {
  AVFormatContext* input = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // -1 means that no such stream was found.
  int videoIndex = -1;
  int audioIndex = -1;
  bool firstSound = true;

  ~Decoding() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    swr_free(&resampler);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&input);
  }
};

AVCodecContext* openDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, stream->codecpar);
  // avcodec_free_context also sets `context` to null, so a decoder that fails to open is reported
  // like a missing one.
  if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
  return context;
}

void takePicture(Decoding& d, DecodedVideo* out) {
  AVFrame* f = d.frame;
  // The pixel format is taken from the first decoded frame. Later pictures reuse this scaler, so
  // size and format must hold through the file.
  if (d.scaler == nullptr) {
    d.scaler = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                              f->height, AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                              nullptr, nullptr);
    // swscale assumes BT.601 coefficients unless told otherwise, which would shift the colours of
    // BT.709 video. The output is full range; 0 leaves brightness alone, and 1 << 16 is 1.0 in
    // 16.16 fixed point for contrast and saturation.
    if (f->colorspace == AVCOL_SPC_BT709) {
      sws_setColorspaceDetails(d.scaler, sws_getCoefficients(SWS_CS_ITU709), f->color_range == AVCOL_RANGE_JPEG,
                               sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(f->width) * f->height * 4);
  uint8_t* planes[1] = {rgba.data()};
  const int strides[1] = {f->width * 4};
  sws_scale(d.scaler, f->data, f->linesize, 0, f->height, planes, strides);
  out->frames.push_back(std::move(rgba));
  const AVRational base = d.input->streams[d.videoIndex]->time_base;
  // Timestamps count in units of the stream's time base: 45000 at 1/90000 is 0.5 s.
  out->framePtsSeconds.push_back(f->best_effort_timestamp * av_q2d(base));
}

void takeSound(Decoding& d, DecodedVideo* out) {
  AVFrame* f = d.frame;
  if (d.resampler == nullptr) {
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    // Input and output rates are equal, so only the sample format and channel layout change and a
    // frame yields no more samples than it holds.
    swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_FLT, f->sample_rate, &f->ch_layout,
                        static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    swr_init(d.resampler);
  }
  if (d.firstSound) {
    d.firstSound = false;
    out->firstSoundPtsSeconds = f->best_effort_timestamp * av_q2d(d.input->streams[d.audioIndex]->time_base);
  }
  const size_t at = out->sound.size();
  // Makes room for two floats per sample, so that swr_convert writes directly behind the earlier
  // sound: 1024 samples need 2048 floats.
  out->sound.resize(at + 2 * static_cast<size_t>(f->nb_samples));
  uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out->sound.data() + at)};
  const int got = swr_convert(d.resampler, planes, f->nb_samples, const_cast<const uint8_t**>(f->extended_data),
                              f->nb_samples);
  // Cuts the room down to what was converted; a negative result is an error and adds nothing.
  out->sound.resize(at + 2 * static_cast<size_t>(got < 0 ? 0 : got));
}

void drain(Decoding& d, AVCodecContext* codec, DecodedVideo* out) {
  // A non-zero result ends the loop, be it a decoder that needs more input, the end of the stream
  // or an error.
  while (avcodec_receive_frame(codec, d.frame) == 0) {
    if (codec == d.video) {
      takePicture(d, out);
    } else {
      takeSound(d, out);
    }
    av_frame_unref(d.frame);
  }
}

}  // namespace

bool readVideoFile(const std::string& path, DecodedVideo* out, std::string* error) {
  Decoding d;
  if (avformat_open_input(&d.input, path.c_str(), nullptr, nullptr) < 0) {
    *error = "cannot open " + path;
    return false;
  }
  if (avformat_find_stream_info(d.input, nullptr) < 0) {
    *error = "cannot read the streams of " + path;
    return false;
  }
  // The container's duration is in microseconds, AV_TIME_BASE of them to the second.
  out->durationSeconds = static_cast<double>(d.input->duration) / AV_TIME_BASE;
  for (unsigned i = 0; i < d.input->nb_streams; ++i) {
    AVStream* stream = d.input->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      // With several video streams all are counted, but the index and details of the last one win
      // and only that one is decoded. Audio works the same way.
      ++out->videoStreams;
      d.videoIndex = static_cast<int>(i);
      out->videoCodec = avcodec_get_name(stream->codecpar->codec_id);
      out->width = stream->codecpar->width;
      out->height = stream->codecpar->height;
      out->frameRate = av_q2d(stream->avg_frame_rate);
    } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      ++out->audioStreams;
      d.audioIndex = static_cast<int>(i);
      out->audioCodec = avcodec_get_name(stream->codecpar->codec_id);
      out->sampleRate = stream->codecpar->sample_rate;
    }
  }
  if (d.videoIndex >= 0) d.video = openDecoder(d.input->streams[d.videoIndex]);
  if (d.audioIndex >= 0) d.audio = openDecoder(d.input->streams[d.audioIndex]);
  // A file lacking one kind of stream is accepted; only a stream that is there but cannot be
  // decoded fails.
  if ((d.videoIndex >= 0 && !d.video) || (d.audioIndex >= 0 && !d.audio)) {
    *error = "no decoder for a stream of " + path;
    return false;
  }
  d.frame = av_frame_alloc();
  d.packet = av_packet_alloc();
  while (av_read_frame(d.input, d.packet) >= 0) {
    AVCodecContext* codec = d.packet->stream_index == d.videoIndex   ? d.video
                            : d.packet->stream_index == d.audioIndex ? d.audio
                                                                     : nullptr;
    // One packet may release no frame or several. Draining after each one leaves the decoder ready
    // to take the next.
    if (codec != nullptr && avcodec_send_packet(codec, d.packet) == 0) drain(d, codec, out);
    av_packet_unref(d.packet);
  }
  for (AVCodecContext* codec : {d.video, d.audio}) {
    if (codec == nullptr) continue;
    // A null packet starts the flush. Decoders hold pictures back for reordering, and without this
    // step the last ones would be lost.
    avcodec_send_packet(codec, nullptr);
    drain(d, codec, out);
  }
  return true;
}

double rgbPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  size_t count = 0;
  // Compares whole pixels that both buffers have and ignores a longer tail. The inner loop skips
  // alpha.
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const double d = static_cast<double>(a[i + c]) - b[i + c];
      sum += d * d;
      ++count;
    }
  }
  if (count == 0) return 0;
  const double mse = sum / static_cast<double>(count);
  // Equal pictures have no error and give infinity. If each channel is off by 1, the mean square
  // is 1 and the result about 48.1 dB.
  return mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

double lumaPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  size_t count = 0;
  // The weights add up to 1, so luma also spans 0..255 and the peak below stays 255. A difference
  // of 10 in blue alone counts as just 0.722.
  auto luma = [](const uint8_t* p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; };
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    const double d = luma(&a[i]) - luma(&b[i]);
    sum += d * d;
    ++count;
  }
  if (count == 0) return 0;
  const double mse = sum / static_cast<double>(count);
  return mse == 0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}
