/*
 * Turns a game's pictures and stereo sound into a video file while the game runs. The caller's
 * side only copies: a picture goes into a reused slot whose index passes through a locked queue,
 * and sound goes into a lock-free ring. One encoder thread empties both, scales, converts, encodes
 * and hands the packets to a muxer writing a ".part" file, which takes its final name once it is
 * playable. Open must succeed before pictures or sound are accepted, and Finish stops the thread
 * before the trailer is written. Probe and WriteMetadata stand apart from a recording and share
 * only its encoder choices or its ".part" habit.
 */
#include "engine/platform/VideoRecorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// What a picture waiting for the encoder holds. Slots are made once and
// reused; their pixel buffers grow to the largest picture seen.
struct Slot {
  // RGBA, four bytes a pixel, rows packed without padding and stored bottom row first, so a row is
  // exactly width * 4 bytes.
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  // The picture's frame number in the video, since the encoder's time base is one frame.
  int64_t pts = 0;
};

// The codecs and container of one attempt, best first.
struct Choice {
  const char* container;
  const char* extension;
  const char* containerName;
  // Encoders tried by name, in order, before FindEncoder falls back to whatever libavcodec
  // registers for videoId.
  std::vector<const char*> videoNames;
  AVCodecID videoId;
  std::vector<const char*> audioNames;
  AVCodecID audioId;
};

// H.264 with AAC in MP4 first, VP9 with Opus in WebM after.
std::vector<Choice> Choices(bool webmOnly) {
  // With webmOnly the MP4 entry is left out altogether, so it is not even a fallback.
  std::vector<Choice> choices;
  if (!webmOnly) choices.push_back({"mp4", ".mp4", "MP4", {"libx264"}, AV_CODEC_ID_H264, {"aac"}, AV_CODEC_ID_AAC});
  choices.push_back({"webm", ".webm", "WebM", {"libvpx-vp9"}, AV_CODEC_ID_VP9, {"libopus"}, AV_CODEC_ID_OPUS});
  return choices;
}

// Returns null when neither a named encoder nor one for the id is built into libavcodec; callers
// skip or refuse the choice then.
const AVCodec* FindEncoder(const std::vector<const char*>& names, AVCodecID id) {
  for (const char* n : names)
    if (const AVCodec* c = avcodec_find_encoder_by_name(n)) return c;
  return avcodec_find_encoder(id);
}

}  // namespace

// State of one recording, replaced as a whole by the next Open. While the encoder thread runs, the
// FFmpeg objects and audioPts belong to it alone; the calling side touches them only before the
// thread starts and after Finish has joined it.
struct VideoRecorder::Impl {
  VideoRecorderOptions options;
  std::string description;
  fs::path finalFile, partFile;
  bool open = false;
  // True once partFile has become finalFile, either by the encoder thread during the recording or
  // by Finish.
  bool renamed = false;

  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  // Both streams belong to format and go with avformat_free_context, so Free does not release them
  // separately.
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* videoFrame = nullptr;
  AVFrame* audioFrame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  int scalerWidth = 0, scalerHeight = 0;
  SwrContext* resampler = nullptr;
  AVAudioFifo* fifo = nullptr;
  uint8_t** converted = nullptr;  // the converter's output, reused
  int convertedCapacity = 0;
  // The sound's clock in samples per channel at the encoder's rate: the pts of the next sound
  // frame.
  int64_t audioPts = 0;

  // Main thread and encoder thread meet here.
  std::mutex mutex;
  std::condition_variable wake;
  // Sized in Open and not resized afterwards, so a slot can be used outside the mutex by whoever
  // holds its index. An index sits in freeSlots, in readySlots, or with the one thread that took
  // it out.
  std::vector<Slot> slots;
  std::vector<int> freeSlots;
  std::deque<int> readySlots;
  bool stopping = false;
  fs::path thumbnailFile;
  std::thread thread;
  std::string threadError;
  // Used by SubmitFrame without a lock, so pictures must come from one thread at a time.
  int64_t lastSubmittedPts = -1;

  // Sound ring: one producer, the encoder thread consumes. Positions count
  // floats and only grow.
  std::vector<float> ring;
  std::atomic<uint64_t> ringWrite{0}, ringRead{0};

  // Written on one thread and read by the public getters on another, hence atomic. lastPts stays
  // -1 until the encoder has accepted a picture.
  std::atomic<int64_t> encoded{0}, dropped{0}, lastPts{-1};

  ~Impl() { Free(); }

  // Safe to call repeatedly because every pointer ends up null: TryOpen calls it between attempts,
  // Finish at the end, and the destructor once more.
  void Free() {
    if (scaler) sws_freeContext(scaler);
    scaler = nullptr;
    if (resampler) swr_free(&resampler);
    if (fifo) av_audio_fifo_free(fifo);
    fifo = nullptr;
    // The converter's output is two allocations, the sample block at converted[0] and the array of
    // plane pointers. The block has to go first, while the array still leads to it.
    if (converted) av_freep(&converted[0]);
    av_freep(&converted);
    convertedCapacity = 0;
    if (videoFrame) av_frame_free(&videoFrame);
    if (audioFrame) av_frame_free(&audioFrame);
    if (packet) av_packet_free(&packet);
    if (video) avcodec_free_context(&video);
    if (audio) avcodec_free_context(&audio);
    if (format) {
      // avformat_free_context does not close the file, so it is closed here before the context is
      // lost.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
      format = nullptr;
    }
  }

  bool OpenVideo(const AVCodec* codec, std::string& error) {
    video = avcodec_alloc_context3(codec);
    video->width = options.width;
    video->height = options.height;
    // One tick is one frame, so a slot's pts can be given to the encoder unchanged.
    video->time_base = AVRational{1, options.framesPerSecond};
    video->framerate = AVRational{options.framesPerSecond, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key frame every second: the fragments, and so what survives a kill,
    // are a second long.
    video->gop_size = options.framesPerSecond;
    // Without B-frames no picture waits for a later one, and packets leave in display order.
    video->max_b_frames = 0;
    // Two threads at most: the game runs beside the encoder.
    video->thread_count = 2;
    // Some containers store the codec headers once in their own header instead of in the stream.
    // The flag must be set before avcodec_open2, which then puts them into extradata.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    if (codec->id == AV_CODEC_ID_H264) {
      av_dict_set(&opts, "preset", "veryfast", 0);
      av_dict_set(&opts, "crf", "23", 0);
    } else if (codec->id == AV_CODEC_ID_VP9) {
      av_dict_set(&opts, "deadline", "realtime", 0);
      av_dict_set(&opts, "cpu-used", "8", 0);
      av_dict_set(&opts, "row-mt", "1", 0);
      av_dict_set(&opts, "crf", "32", 0);
      // For VP9, crf means constant quality only when the bit rate is zero; otherwise the default
      // rate would act as a limit.
      video->bit_rate = 0;
    }
    int r = avcodec_open2(video, codec, &opts);
    // avcodec_open2 leaves the options it did not recognise in the dictionary, so it needs freeing
    // on success as well as on failure.
    av_dict_free(&opts);
    if (r < 0) {
      error = std::string("video encoder ") + codec->name + ": " + AvError(r);
      return false;
    }
    videoStream = avformat_new_stream(format, nullptr);
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    // Has to follow avcodec_open2, because the extradata being copied exists only from then on.
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoFrame = av_frame_alloc();
    videoFrame->format = video->pix_fmt;
    videoFrame->width = video->width;
    videoFrame->height = video->height;
    if ((r = av_frame_get_buffer(videoFrame, 0)) < 0) {
      error = "video frame: " + AvError(r);
      return false;
    }
    ClearPicture();
    return true;
  }

  bool OpenAudio(const AVCodec* codec, std::string& error) {
    audio = avcodec_alloc_context3(codec);
    audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    // Opus only takes 48 kHz; others take what the game mixes.
    int rate = options.sampleRate;
    if (codec->supported_samplerates) {
      // The list ends with 0. An exact match wins, otherwise its first entry is taken: a 44100 Hz
      // game with an encoder listing 48000 first gets 48000, and the resampler below bridges the
      // difference.
      int best = codec->supported_samplerates[0];
      for (const int* s = codec->supported_samplerates; *s; ++s)
        if (*s == rate) best = rate;
      rate = best;
    }
    audio->sample_rate = rate;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->bit_rate = 128000;
    audio->time_base = AVRational{1, rate};
    // FFmpeg's own Opus encoder is marked experimental; libopus is not.
    if (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) audio->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(audio, codec, nullptr);
    if (r < 0) {
      error = std::string("sound encoder ") + codec->name + ": " + AvError(r);
      return false;
    }
    audioStream = avformat_new_stream(format, nullptr);
    audioStream->time_base = audio->time_base;
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    // Input is the ring's interleaved stereo float at the game's rate; output is whatever format
    // and rate the encoder settled on above.
    r = swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &stereo,
                            AV_SAMPLE_FMT_FLT, options.sampleRate, 0, nullptr);
    if (r < 0 || (r = swr_init(resampler)) < 0) {
      error = "sound converter: " + AvError(r);
      return false;
    }
    fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, 4096);
    audioFrame = av_frame_alloc();
    audioFrame->format = audio->sample_fmt;
    av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout);
    audioFrame->sample_rate = audio->sample_rate;
    // Encoders with a fixed frame length report it in frame_size; 0 means any length is accepted,
    // and 1024 samples is used then. EncodeSound reads its frame length back from here.
    audioFrame->nb_samples = audio->frame_size > 0 ? audio->frame_size : 1024;
    if ((r = av_frame_get_buffer(audioFrame, 0)) < 0) {
      error = "sound frame: " + AvError(r);
      return false;
    }
    return true;
  }

  // One attempt with one container and its codecs; false leaves nothing open.
  bool TryOpen(const Choice& choice, std::string& error) {
    const AVCodec* vc = FindEncoder(choice.videoNames, choice.videoId);
    const AVCodec* ac = FindEncoder(choice.audioNames, choice.audioId);
    if (!vc || !ac) {
      error = std::string("no ") + (vc ? "sound" : "video") + " encoder for " + choice.containerName;
      return false;
    }
    // The name is chosen against finished files: with "run.mp4" present the next one is "run
    // (2).mp4". The extension comes from the choice, so each attempt works out its own name.
    finalFile = options.folder / (options.stem + choice.extension);
    for (int n = 2; fs::exists(finalFile) && n < 100; ++n)
      finalFile = options.folder / (options.stem + " (" + std::to_string(n) + ")" + choice.extension);
    partFile = finalFile;
    partFile += ".part";
    int r = avformat_alloc_output_context2(&format, nullptr, choice.container, partFile.c_str());
    if (r < 0 || !format) {
      error = std::string(choice.containerName) + ": " + AvError(r);
      return false;
    }
    if (!OpenVideo(vc, error) || !OpenAudio(ac, error)) {
      Free();
      return false;
    }
    if ((r = avio_open(&format->pb, partFile.c_str(), AVIO_FLAG_WRITE)) < 0) {
      error = partFile.string() + ": " + AvError(r);
      Free();
      return false;
    }
    // Every packet goes straight to disk; fragments a second long.
    format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    // A plain MP4 gets its index only in the trailer and is unreadable without it. Here an empty
    // index is written first and a self-contained fragment starts at each video key frame; for
    // WebM, clusters are capped at 1000 ms to the same end.
    AVDictionary* opts = nullptr;
    if (std::strcmp(choice.container, "mp4") == 0)
      av_dict_set(&opts, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    else
      av_dict_set(&opts, "cluster_time_limit", "1000", 0);
    r = avformat_write_header(format, &opts);
    av_dict_free(&opts);
    if (r < 0) {
      error = std::string(choice.containerName) + " header: " + AvError(r);
      // Closes the file before it is removed, as some systems refuse to delete an open one.
      Free();
      std::error_code ec;
      fs::remove(partFile, ec);
      return false;
    }
    // MP4 fragments carry no edit list to hide the encoder's priming
    // samples; the muxer would shift every stream by them instead and the
    // picture would start late. Counting them in the sound's clock keeps
    // the picture at 0 and the sound a priming (about 20 ms) behind.
    if (std::strcmp(choice.container, "mp4") == 0) audioPts = audio->initial_padding;
    description = std::string(choice.videoId == AV_CODEC_ID_H264 ? "H.264" : "VP9") + " (" + vc->name + ") + " +
                  (choice.audioId == AV_CODEC_ID_AAC ? "AAC" : "Opus") + " (" + ac->name + ") in " +
                  choice.containerName;
    return true;
  }

  // Black borders around a picture of another shape.
  void ClearPicture() {
    // The encoder may still hold a reference to the last picture's buffer; writing into it
    // directly would change a picture not yet encoded. 16 for luma and 128 for both chroma planes
    // is black in limited-range YUV.
    av_frame_make_writable(videoFrame);
    for (int y = 0; y < videoFrame->height; ++y)
      std::memset(videoFrame->data[0] + y * videoFrame->linesize[0], 16, size_t(videoFrame->width));
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < videoFrame->height / 2; ++y)
        std::memset(videoFrame->data[p] + y * videoFrame->linesize[p], 128, size_t(videoFrame->width / 2));
  }

  // Drains what the encoder has ready. EAGAIN means it wants more input and EOF that a flush is
  // complete; both are normal ends. Shared by picture and sound, it runs only on the encoder
  // thread, as both use the one packet.
  bool WritePackets(AVCodecContext* enc, AVStream* st, std::string& error) {
    for (;;) {
      int r = avcodec_receive_packet(enc, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) {
        error = "encoding: " + AvError(r);
        return false;
      }
      // The muxer may have replaced the stream's time base while writing the header. If it chose
      // 1/15360 for a 30 fps video, frame 45 becomes 45 * 512 = 23040.
      av_packet_rescale_ts(packet, enc->time_base, st->time_base);
      packet->stream_index = st->index;
      bool isVideo = enc == video;
      // Read before writing, because av_interleaved_write_frame takes over the packet's reference
      // and leaves it blank.
      int64_t pts = packet->pts;
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) {
        error = "writing: " + AvError(r);
        return false;
      }
      // The first fragment is complete once the second key frame has gone out.
      if (isVideo && !renamed && pts != AV_NOPTS_VALUE &&
          av_rescale_q(pts, st->time_base, AVRational{1, 1000}) >= 1500) {
        avio_flush(format->pb);
        std::error_code ec;
        // At 30 fps the first try comes with frame 45, at 1500 ms. If the system refuses to rename
        // an open file, renamed stays false, the next video packet tries again, and Finish does it
        // after closing.
        fs::rename(partFile, finalFile, ec);
        renamed = !ec;
      }
    }
  }

  bool EncodePicture(const Slot& s, std::string& error) {
    // Fit the picture inside the video, centred, keeping its shape.
    int W = video->width, H = video->height;
    // Cross-multiplying compares the shapes without rounding. For a 1280x720 video, a 1920x800
    // picture is wider, so h = 1280 * 800 / 1920 = 533, made even as 532; a 1024x768 picture is
    // narrower, so w = 720 * 1024 / 768 = 960.
    int w = W, h = H;
    if (int64_t(s.width) * H > int64_t(s.height) * W)
      h = std::max(2, int(int64_t(W) * s.height / s.width) & ~1);
    else
      w = std::max(2, int(int64_t(H) * s.width / s.height) & ~1);
    // If the encoder still holds the buffer this gives the frame its own copy, contents included,
    // so the black borders survive from picture to picture.
    av_frame_make_writable(videoFrame);
    if (!scaler || scalerWidth != s.width || scalerHeight != s.height) {
      if (scaler) sws_freeContext(scaler);
      scaler = sws_getContext(s.width, s.height, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                              nullptr, nullptr);
      scalerWidth = s.width;
      scalerHeight = s.height;
      // A new picture size may move the borders, and parts of the old picture would stay visible
      // in them.
      ClearPicture();
    }
    if (!scaler) {
      error = "no scaler for " + std::to_string(s.width) + "x" + std::to_string(s.height);
      return false;
    }
    // Offsets are kept even because a chroma sample covers 2x2 pixels; x0 / 2 and y0 / 2 are then
    // exact. The 960 wide picture in a 1280 wide video starts at x0 = 160, and at 80 in the chroma
    // planes.
    int x0 = ((W - w) / 2) & ~1, y0 = ((H - h) / 2) & ~1;
    uint8_t* dst[3] = {videoFrame->data[0] + y0 * videoFrame->linesize[0] + x0,
                       videoFrame->data[1] + (y0 / 2) * videoFrame->linesize[1] + x0 / 2,
                       videoFrame->data[2] + (y0 / 2) * videoFrame->linesize[2] + x0 / 2};
    // The slot holds rows bottom up (as read back); start at the last and step back.
    int stride = s.width * 4;
    const uint8_t* src[1] = {s.pixels.data() + size_t(s.height - 1) * size_t(stride)};
    int srcStride[1] = {-stride};
    sws_scale(scaler, src, srcStride, 0, s.height, dst, videoFrame->linesize);
    videoFrame->pts = s.pts;
    int r = avcodec_send_frame(video, videoFrame);
    if (r < 0) {
      error = "video encoder: " + AvError(r);
      return false;
    }
    encoded.fetch_add(1);
    lastPts.store(s.pts);
    return WritePackets(video, videoStream, error);
  }

  // A PNG of the video's picture, through libavcodec's own PNG encoder.
  void WriteThumbnail(const Slot& s, const fs::path& file) {
    const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!png) return;
    AVCodecContext* c = avcodec_alloc_context3(png);
    // The thumbnail keeps the submitted picture's own size, without the video's borders or
    // scaling. Any failure here only means no thumbnail; the recording goes on.
    c->width = s.width;
    c->height = s.height;
    c->pix_fmt = AV_PIX_FMT_RGB24;
    c->time_base = AVRational{1, 1};
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = c->width;
    f->height = c->height;
    AVPacket* p = av_packet_alloc();
    SwsContext* conv = sws_getContext(s.width, s.height, AV_PIX_FMT_RGBA, s.width, s.height, AV_PIX_FMT_RGB24,
                                      SWS_POINT, nullptr, nullptr, nullptr);
    if (avcodec_open2(c, png, nullptr) >= 0 && av_frame_get_buffer(f, 0) >= 0 && conv) {
      int stride = s.width * 4;
      const uint8_t* src[1] = {s.pixels.data() + size_t(s.height - 1) * size_t(stride)};
      int srcStride[1] = {-stride};
      sws_scale(conv, src, srcStride, 0, s.height, f->data, f->linesize);
      if (avcodec_send_frame(c, f) >= 0 && avcodec_receive_packet(c, p) >= 0) {
        // Written under another name and renamed, so the requested name never shows a half-written
        // PNG.
        fs::path tmp = file;
        tmp += ".part";
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(p->data), p->size);
        out.close();
        std::error_code ec;
        // Tested after close, so data that failed to reach the file in the last flush counts as a
        // failure too.
        if (out)
          fs::rename(tmp, file, ec);
        else
          fs::remove(tmp, ec);
      }
    }
    sws_freeContext(conv);
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
  }

  // Moves what the ring holds through the converter into the FIFO and
  // encodes every whole frame; at the end (flush) the rest as a short frame.
  bool EncodeSound(bool flush, std::string& error) {
    // Only this thread advances ringRead, so its own position needs no ordering. The acquire on
    // ringWrite pairs with the release in SubmitAudio and makes the samples up to that position
    // visible.
    uint64_t read = ringRead.load(std::memory_order_relaxed);
    uint64_t write = ringWrite.load(std::memory_order_acquire);
    size_t capacity = ring.size();
    while (read < write) {
      size_t start = size_t(read % capacity);
      // Takes only the stretch up to the ring's end; the rest comes in the next pass. With a
      // capacity of 384000, read 383000 and write 385000, the passes take 1000 floats at 383000
      // and then 1000 at 0.
      size_t count = std::min<size_t>(size_t(write - read), capacity - start);
      count -= count % 2;
      if (count == 0) break;
      const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(ring.data() + start)};
      int inFrames = int(count / 2);
      // An upper bound that includes samples the resampler is holding back, so neither the FIFO
      // nor the converted buffer can be too small.
      int outMax = swr_get_out_samples(resampler, inFrames);
      if (av_audio_fifo_realloc(fifo, av_audio_fifo_size(fifo) + outMax) < 0) return false;
      if (outMax > convertedCapacity) {
        if (converted) av_freep(&converted[0]);
        av_freep(&converted);
        if (av_samples_alloc_array_and_samples(&converted, nullptr, audio->ch_layout.nb_channels, outMax,
                                               audio->sample_fmt, 0) < 0)
          return false;
        convertedCapacity = outMax;
      }
      int got = swr_convert(resampler, converted, convertedCapacity, in, inFrames);
      if (got > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), got);
      read += count;
      // Released only after the samples have been converted, since from then on SubmitAudio may
      // overwrite them.
      ringRead.store(read, std::memory_order_release);
    }
    int frameSize = audioFrame->nb_samples;
    while (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
      int n = std::min(frameSize, av_audio_fifo_size(fifo));
      av_frame_make_writable(audioFrame);
      // Set after av_frame_make_writable, which sizes a replacement buffer by nb_samples; the
      // frame therefore keeps room for a full frame. The length is restored once the frame is
      // sent, as the next call takes frameSize from it.
      audioFrame->nb_samples = n;
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(audioFrame->data), n);
      audioFrame->pts = audioPts;
      audioPts += n;
      int r = avcodec_send_frame(audio, audioFrame);
      audioFrame->nb_samples = frameSize;
      if (r < 0) {
        error = "sound encoder: " + AvError(r);
        return false;
      }
      if (!WritePackets(audio, audioStream, error)) return false;
      if (n < frameSize) break;  // a short frame can only be the last
    }
    return true;
  }

  // The encoder thread. Each round handles at most one picture and then all the sound waiting, so
  // neither holds up the other for long. Stopping counts only when no picture is ready, so
  // everything queued before Finish still gets encoded.
  void Run() {
    std::string error;
    for (;;) {
      int index = -1;
      fs::path thumb;
      bool done = false;
      {
        std::unique_lock lock(mutex);
        // The 40 ms limit keeps sound moving when no pictures arrive, since SubmitAudio does not
        // wake this thread.
        wake.wait_for(lock, std::chrono::milliseconds(40), [&] { return stopping || !readySlots.empty(); });
        if (!readySlots.empty()) {
          index = readySlots.front();
          readySlots.pop_front();
          // Taken only together with a picture, so a request made while the queue is empty waits
          // for the next one.
          thumb.swap(thumbnailFile);
        } else if (stopping) {
          done = true;
        }
      }
      // After the first error nothing more is encoded, but slots keep going back to freeSlots
      // until Finish reports the error.
      if (error.empty() && index >= 0) {
        EncodePicture(slots[size_t(index)], error);
        if (!thumb.empty()) WriteThumbnail(slots[size_t(index)], thumb);
      }
      if (index >= 0) {
        // The slot is returned only after the encoder and the thumbnail are done with its pixels;
        // from here SubmitFrame may overwrite them.
        std::lock_guard lock(mutex);
        freeSlots.push_back(index);
      }
      if (error.empty()) EncodeSound(false, error);
      if (done) break;
    }
    // The ends of both streams.
    if (error.empty()) EncodeSound(true, error);
    // A null frame tells an encoder that no more input comes, and WritePackets then collects the
    // packets it was holding back. The sound's leftovers have to be sent before its own null
    // frame.
    if (error.empty() && avcodec_send_frame(video, nullptr) >= 0) WritePackets(video, videoStream, error);
    if (error.empty() && avcodec_send_frame(audio, nullptr) >= 0) WritePackets(audio, audioStream, error);
    std::lock_guard lock(mutex);
    threadError = error;
  }
};

VideoRecorder::VideoRecorder() : impl_(std::make_unique<Impl>()) {}

VideoRecorder::~VideoRecorder() {
  // Finish joins the thread; destroying a std::thread that is still joinable would end the
  // program.
  if (impl_->open) {
    std::string ignored;
    Finish(ignored);
  }
}

bool VideoRecorder::Open(const VideoRecorderOptions& options, std::string& error) {
  if (impl_->open) {
    error = "already recording";
    return false;
  }
  // Resets counters, names and positions. Until here the last recording's file, description and
  // counts remain readable, even after Finish.
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  // The encoders' chatter (x264's statistics at the end) is not the game's log.
  av_log_set_level(AV_LOG_ERROR);
  m.options = options;
  // 4:2:0 video halves both dimensions for chroma, so odd sizes are rounded down: 641 becomes 640.
  m.options.width &= ~1;
  m.options.height &= ~1;
  if (m.options.width < 16 || m.options.height < 16 || m.options.framesPerSecond <= 0 || m.options.sampleRate <= 0) {
    error = "a video needs a size of at least 16 x 16, a frame rate and a sample rate";
    return false;
  }
  std::error_code ec;
  fs::create_directories(m.options.folder, ec);
  if (!fs::is_directory(m.options.folder, ec)) {
    error = m.options.folder.string() + ": cannot make the folder";
    return false;
  }
  // What a killed recording left before its first second.
  for (const auto& entry : fs::directory_iterator(m.options.folder, ec)) {
    // Files are matched by ending alone, so no other recording may be in progress in this folder.
    // The temporary files of WriteThumbnail and WriteMetadata can carry these endings as well.
    const std::string name = entry.path().filename().string();
    auto endsWith = [&](const char* s) {
      size_t n = std::strlen(s);
      return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
    };
    if (endsWith(".mp4.part") || endsWith(".webm.part") || endsWith(".png.part")) fs::remove(entry.path(), ec);
  }
  std::string reasons;
  bool opened = false;
  for (const Choice& c : Choices(m.options.preferWebm)) {
    std::string why;
    if (m.TryOpen(c, why)) {
      opened = true;
      break;
    }
    // Every failed attempt adds its reason, so the final error explains each choice that was
    // tried.
    reasons += (reasons.empty() ? "" : "; ") + why;
  }
  if (!opened) {
    error = "no video encoder could be opened: " + reasons;
    return false;
  }
  m.packet = av_packet_alloc();
  m.ring.assign(size_t(m.options.sampleRate) * 2 * 4, 0.0f);  // four seconds of stereo
  // At least two slots, so one picture can be filled while another is being encoded.
  int queue = std::max(2, m.options.queueFrames);
  m.slots.resize(size_t(queue));
  // Pushed in reverse so that slot 0 is taken first. The list works as a stack: a slot just
  // returned is reused next, and with a quick encoder the other slots need no pixel memory.
  for (int i = queue - 1; i >= 0; --i) m.freeSlots.push_back(i);
  m.open = true;
  // Started last, because the thread uses the packet, ring and slots at once. It keeps a reference
  // to this Impl, which therefore must not be replaced before Finish has joined it.
  m.thread = std::thread([&m] { m.Run(); });
  return true;
}

bool VideoRecorder::isOpen() const { return impl_->open; }
const std::string& VideoRecorder::description() const { return impl_->description; }
const fs::path& VideoRecorder::file() const { return impl_->finalFile; }
int VideoRecorder::width() const { return impl_->options.width; }
int VideoRecorder::height() const { return impl_->options.height; }

bool VideoRecorder::SubmitFrame(const uint8_t* pixels, int width, int height, int stride, bool bottomUp,
                                double seconds) {
  Impl& m = *impl_;
  // Written as !(seconds >= 0) so that a NaN is refused along with negative times.
  if (!m.open || !pixels || width <= 0 || height <= 0 || stride < width * 4 || !(seconds >= 0)) return false;
  // The frame slot the moment falls in, so a picture taken a little after
  // its slot is not pushed into the next one.
  int64_t pts = int64_t(std::floor(seconds * m.options.framesPerSecond + 1e-6));
  // Frame numbers must rise strictly. At 30 fps, 0.040 s and 0.060 s both fall in frame 1, so the
  // second is refused without counting as dropped. The tiny addition above absorbs rounding: 0.29
  // * 100 is just under 29 in doubles but still gives frame 29.
  if (pts <= m.lastSubmittedPts) return false;
  int index;
  {
    std::lock_guard lock(m.mutex);
    // The encoder is behind: the picture is dropped rather than making the game wait.
    // lastSubmittedPts is untouched, so a later picture may still fill this frame.
    if (m.freeSlots.empty()) {
      m.dropped.fetch_add(1);
      return false;
    }
    index = m.freeSlots.back();
    m.freeSlots.pop_back();
  }
  // The index is in neither list now, so the pixels can be copied without holding the mutex.
  Slot& s = m.slots[size_t(index)];
  size_t row = size_t(width) * 4;
  s.pixels.resize(row * size_t(height));
  // Stored bottom row first, whichever way the caller's rows run.
  if (bottomUp && size_t(stride) == row) {
    std::memcpy(s.pixels.data(), pixels, row * size_t(height));
  } else {
    for (int y = 0; y < height; ++y) {
      int from = bottomUp ? y : height - 1 - y;
      std::memcpy(s.pixels.data() + size_t(y) * row, pixels + size_t(from) * size_t(stride), row);
    }
  }
  s.width = width;
  s.height = height;
  s.pts = pts;
  m.lastSubmittedPts = pts;
  {
    std::lock_guard lock(m.mutex);
    m.readySlots.push_back(index);
  }
  m.wake.notify_one();
  return true;
}

void VideoRecorder::SubmitAudio(const float* stereo, int frames) {
  Impl& m = *impl_;
  if (!m.open || !stereo || frames <= 0) return;
  // The mirror of EncodeSound: only this side moves ringWrite, so calls must come from one thread
  // at a time. The acquire on ringRead ensures the encoder thread has finished with the space
  // about to be reused.
  uint64_t write = m.ringWrite.load(std::memory_order_relaxed);
  uint64_t read = m.ringRead.load(std::memory_order_acquire);
  size_t capacity = m.ring.size();
  size_t room = capacity - size_t(write - read);
  // Sound that does not fit is discarded instead of waiting. Counts are in floats and kept even,
  // so left and right cannot swap.
  size_t count = std::min(room, size_t(frames) * 2);
  count -= count % 2;
  for (size_t i = 0; i < count; ++i) m.ring[size_t((write + i) % capacity)] = stereo[i];
  m.ringWrite.store(write + count, std::memory_order_release);
}

void VideoRecorder::RequestThumbnail(const fs::path& file) {
  std::lock_guard lock(impl_->mutex);
  // Holds one request: a second one before the next picture replaces the first.
  impl_->thumbnailFile = file;
}

bool VideoRecorder::Finish(std::string& error) {
  Impl& m = *impl_;
  if (!m.open) {
    error = "not recording";
    return false;
  }
  {
    std::lock_guard lock(m.mutex);
    m.stopping = true;
  }
  m.wake.notify_one();
  // After the join the muxer and threadError belong to this thread, so the trailer and the checks
  // below need no lock.
  m.thread.join();
  m.open = false;
  std::string failure = m.threadError;
  int r = av_write_trailer(m.format);
  if (failure.empty() && r < 0) failure = "finishing the file: " + AvError(r);
  if (m.format->pb) avio_closep(&m.format->pb);
  std::error_code ec;
  if (failure.empty() && m.encoded.load() == 0) failure = "no picture was recorded";
  if (!failure.empty()) {
    // Both names are removed, because the encoder thread may already have renamed the file before
    // the failure.
    fs::remove(m.partFile, ec);
    fs::remove(m.finalFile, ec);
    error = failure;
    m.Free();
    return false;
  }
  if (!m.renamed) {
    // Reached by recordings too short for the early rename and on systems that refused it; the
    // file is closed by now.
    fs::rename(m.partFile, m.finalFile, ec);
    if (ec) {
      error = m.finalFile.string() + ": " + ec.message();
      m.Free();
      return false;
    }
    m.renamed = true;
  }
  m.Free();
  return true;
}

bool VideoRecorder::Probe(std::string& description, std::string& error) {
  av_log_set_level(AV_LOG_ERROR);
  for (const Choice& p : Choices(false)) {
    const AVCodec* vc = FindEncoder(p.videoNames, p.videoId);
    const AVCodec* ac = FindEncoder(p.audioNames, p.audioId);
    if (!vc || !ac) continue;
    AVCodecContext* v = avcodec_alloc_context3(vc);
    v->width = 64;
    v->height = 64;
    v->time_base = AVRational{1, 30};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    AVCodecContext* a = avcodec_alloc_context3(ac);
    a->sample_fmt = ac->sample_fmts ? ac->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    a->sample_rate = 48000;
    av_channel_layout_default(&a->ch_layout, 2);
    a->time_base = AVRational{1, 48000};
    if (ac->capabilities & AV_CODEC_CAP_EXPERIMENTAL) a->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // Both encoders are really opened, at a small size, because one that is listed can still fail
    // to start, such as a hardware encoder without its device.
    bool ok = avcodec_open2(v, vc, nullptr) >= 0 && avcodec_open2(a, ac, nullptr) >= 0;
    avcodec_free_context(&v);
    avcodec_free_context(&a);
    if (ok) {
      description = std::string(p.videoId == AV_CODEC_ID_H264 ? "H.264 + AAC in " : "VP9 + Opus in ") +
                    p.containerName + " (" + vc->name + ", " + ac->name + ")";
      return true;
    }
  }
  error = "neither H.264 with AAC nor VP9 with Opus can be encoded here";
  return false;
}

// Copies the packets unchanged into a new file with the fields added, then renames it over the old
// one, which stays intact until that moment. No picture or sound is encoded again. It needs a
// finished file.
bool VideoRecorder::WriteMetadata(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& fields,
                                  std::string& error) {
  AVFormatContext* in = nullptr;
  AVFormatContext* out = nullptr;
  fs::path tmp = file;
  tmp += ".part";
  // Releases whatever exists at the point of failure, which is why in and out are kept null when
  // not open.
  auto fail = [&](const std::string& why) {
    error = file.string() + ": " + why;
    if (in) avformat_close_input(&in);
    if (out) {
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
    std::error_code ec;
    fs::remove(tmp, ec);
    return false;
  };
  int r = avformat_open_input(&in, file.c_str(), nullptr, nullptr);
  if (r < 0) return fail(AvError(r));
  if ((r = avformat_find_stream_info(in, nullptr)) < 0) return fail(AvError(r));
  bool mp4 = file.extension() == ".mp4";
  if ((r = avformat_alloc_output_context2(&out, nullptr, mp4 ? "mp4" : "webm", tmp.c_str())) < 0)
    return fail(AvError(r));
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* s = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar);
    // Zero lets the output muxer pick its own tag for the codec instead of inheriting the input's.
    s->codecpar->codec_tag = 0;
    s->time_base = in->streams[i]->time_base;
    s->avg_frame_rate = in->streams[i]->avg_frame_rate;
  }
  // Has to come before the header is written. If a key occurs twice, the later value wins.
  for (const auto& [key, value] : fields) av_dict_set(&out->metadata, key.c_str(), value.c_str(), 0);
  if ((r = avio_open(&out->pb, tmp.c_str(), AVIO_FLAG_WRITE)) < 0) return fail(AvError(r));
  AVDictionary* opts = nullptr;
  // Fields of our own ("score") are kept only as free-form MP4 tags.
  if (mp4) av_dict_set(&opts, "movflags", "faststart+use_metadata_tags", 0);
  r = avformat_write_header(out, &opts);
  av_dict_free(&opts);
  if (r < 0) return fail(AvError(r));
  AVPacket* p = av_packet_alloc();
  while ((r = av_read_frame(in, p)) >= 0) {
    // As in WritePackets, the new muxer may have chosen other time bases when it wrote its header.
    av_packet_rescale_ts(p, in->streams[p->stream_index]->time_base, out->streams[p->stream_index]->time_base);
    p->pos = -1;
    if ((r = av_interleaved_write_frame(out, p)) < 0) break;
  }
  av_packet_free(&p);
  // Reading normally ends with AVERROR_EOF; any other negative value is a read error or the write
  // error that broke the loop.
  if (r != AVERROR_EOF && r < 0) return fail(AvError(r));
  if ((r = av_write_trailer(out)) < 0) return fail(AvError(r));
  avio_closep(&out->pb);
  avformat_free_context(out);
  // If the rename below fails, fail() must not free this context again; avformat_close_input
  // clears in by itself.
  out = nullptr;
  avformat_close_input(&in);
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec) return fail(ec.message());
  return true;
}

int64_t VideoRecorder::framesEncoded() const { return impl_->encoded.load(); }
int64_t VideoRecorder::framesDropped() const { return impl_->dropped.load(); }
double VideoRecorder::secondsWritten() const {
  int64_t p = impl_->lastPts.load();
  // The last frame lasts one frame itself: at 30 fps, pts 44 gives 45 / 30 = 1.5 seconds. Frames
  // skipped in between count as time, since pts is a position and not a tally.
  return p < 0 ? 0 : double(p + 1) / impl_->options.framesPerSecond;
}

}  // namespace velmora
