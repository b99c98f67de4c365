// Reads a video file back with libavformat, as a player would, and tells
// what it holds: for the recorder's tests.
#pragma once

#include <string>

namespace velmora::test {

struct VideoProbe {
  bool opened = false;
  std::string error;
  std::string container;               // "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm"
  std::string videoCodec, audioCodec;  // "h264", "aac", "vp9", "opus"
  int width = 0, height = 0;
  double frameRate = 0;     // average
  double videoSeconds = 0;  // from the last video packet's end
  double audioSeconds = 0;
  int videoPackets = 0;
  std::string title, score;  // metadata
};

VideoProbe ProbeVideo(const std::string& file);

}  // namespace velmora::test
