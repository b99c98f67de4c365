/*
 * Opens a media file with libavformat, copies its container name, tags and the settings of its
 * first video and first audio stream into a VideoProbe, then reads every packet to count pictures
 * and measure both lengths. Nothing is decoded, so the lengths come from packet timestamps alone.
 * A file that can't be opened or analysed returns early with opened false and error filled in.
 */
#include "VideoProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace velmora::test {

VideoProbe ProbeVideo(const std::string& file) {
  VideoProbe p;
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, file.c_str(), nullptr, nullptr) < 0) {
    p.error = "cannot open " + file;
    return p;
  }
  // A failed avformat_open_input leaves nothing to close, but from here on the context is open and
  // every return has to close it.
  if (avformat_find_stream_info(f, nullptr) < 0) {
    p.error = "no stream info";
    avformat_close_input(&f);
    return p;
  }
  p.opened = true;
  p.container = f->iformat->name;
  auto tag = [](AVDictionary* d, const char* key) {
    AVDictionaryEntry* e = av_dict_get(d, key, nullptr, 0);
    return e ? std::string(e->value) : std::string();
  };
  p.title = tag(f->metadata, "title");
  p.score = tag(f->metadata, "score");
  int vi = -1, ai = -1;
  for (unsigned i = 0; i < f->nb_streams; ++i) {
    AVCodecParameters* c = f->streams[i]->codecpar;
    if (c->codec_type == AVMEDIA_TYPE_VIDEO && vi < 0) {
      vi = int(i);
      p.videoCodec = avcodec_get_name(c->codec_id);
      p.width = c->width;
      p.height = c->height;
      AVRational r = f->streams[i]->avg_frame_rate;
      // FFmpeg gives 0/0 when it knows no average rate; frameRate then stays 0 instead of becoming
      // a division by zero.
      if (r.den) p.frameRate = av_q2d(r);
    } else if (c->codec_type == AVMEDIA_TYPE_AUDIO && ai < 0) {
      ai = int(i);
      p.audioCodec = avcodec_get_name(c->codec_id);
    }
  }
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(f, pkt) >= 0) {
    AVStream* s = f->streams[pkt->stream_index];
    int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
    // End time in seconds: in a time base of 1/15360, a packet at 45568 lasting 512 ends at 46080
    // / 15360 = 3.0. Packets come in decoding order, so the largest end is kept, not the last.
    double end = ts == AV_NOPTS_VALUE ? 0 : (ts + std::max<int64_t>(pkt->duration, 0)) * av_q2d(s->time_base);
    if (pkt->stream_index == vi) {
      ++p.videoPackets;
      p.videoSeconds = std::max(p.videoSeconds, end);
    } else if (pkt->stream_index == ai) {
      p.audioSeconds = std::max(p.audioSeconds, end);
    }
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&f);
  return p;
}

}  // namespace velmora::test
