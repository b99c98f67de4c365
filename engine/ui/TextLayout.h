// Lines of a text laid out in a rect: where each line sits, and the runs
// of one style on it. Coordinates are in the text's own space (the space
// of its RectTransform's rect), y up; a line's baseline is `baseline`.
//
// Wrapping breaks after spaces and around wide (CJK) characters; a word
// longer than the line breaks between characters; "\n" always breaks.
// Spaces at the end of a wrapped line take no width, and the spaces a wrap
// falls on are dropped. Truncation keeps the lines that fit entirely.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UIRect.h"

namespace velmora {

struct TextLayoutSettings {
  std::string_view font;
  float fontSize = 14;
  bool bold = false;
  bool italic = false;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool truncate = false;
  UIRect rect;
};

struct TextSegment {
  uint32_t begin = 0, end = 0;  // bytes of the plain text
  uint32_t span = 0;            // index of its RichSpan
  float x = 0;                  // from the line's left end
  float width = 0;
};

struct TextLine {
  float x = 0;         // left end
  float baseline = 0;  // y of the baseline
  float width = 0;
  float height = 0;
  uint32_t firstSegment = 0;
  uint32_t segmentCount = 0;
};

class TextLayout {
 public:
  std::vector<TextLine> lines;
  std::vector<TextSegment> segments;
  float width = 0;   // of the widest line
  float height = 0;  // of all lines kept

  void Build(std::string_view plain, const std::vector<RichSpan>& spans, const TextLayoutSettings& settings,
             TextMeasurer& measurer);

  static TextStyle StyleOf(const RichSpan& span, const TextLayoutSettings& s);

 private:
  struct Piece {
    uint32_t begin, end, span;
    float width;
    enum Kind : uint8_t { Word, Space, Break } kind;
    bool joined;  // continues the word before it (no break allowed between)
  };
  std::vector<Piece> pieces_;
  std::vector<float> lineAscents_;
};

}  // namespace velmora
