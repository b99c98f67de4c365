// Turns a line of text into positioned glyphs.
//
// The line is given as the runs of one style that layout made of it, in
// reading order. It is split where the face changes (a character the
// entry's first face lacks falls back to the next face that has it), where
// the script changes and where the bidirectional level changes; each piece
// is shaped by HarfBuzz with the whole line as context (so Arabic letters
// join across a change of colour), and the pieces are put in visual order
// by FriBiDi's levels: Arabic reads right to left, numbers and Latin words
// inside it left to right.
//
// Glyph positions are in em of their segment's font size, so one shaping
// serves every size: a box that scales open draws from the same result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velmora {

class FontLibrary;

enum class TextDirection : uint8_t { LeftToRight, RightToLeft };

struct ShapeSegment {
  std::string_view text;  // UTF-8
  bool bold = false;
  bool italic = false;
};

struct ShapedGlyph {
  uint32_t glyph = 0;    // glyph index in its face
  uint16_t face = 0;     // FontLibrary face id
  uint16_t segment = 0;  // which ShapeSegment it came from
  uint32_t cluster = 0;  // code point index in the line where its cluster starts
  float advance = 0;     // em
  float xOffset = 0;     // em, from the pen
  float yOffset = 0;     // em, up
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;                       // visual order, left to right
  std::vector<float> segmentAdvance;                     // em, per segment
  TextDirection direction = TextDirection::LeftToRight;  // of the paragraph
  void Clear() {
    glyphs.clear();
    segmentAdvance.clear();
  }
};

class TextShaper {
 public:
  explicit TextShaper(FontLibrary& fonts);
  ~TextShaper();
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  // Shapes the segments of one line of font-list entry `entry` in a
  // paragraph of direction `base`. `out` keeps its memory between calls.
  void ShapeLine(int entry, const ShapeSegment* segments, size_t count, TextDirection base, ShapedLine& out);
  // Advance of a run of text set on one line, em.
  float Advance(int entry, bool bold, bool italic, std::string_view utf8);

  // Direction of the first strongly directed character (Latin, Cyrillic and
  // CJK left to right, Arabic and Hebrew right to left); `otherwise` when
  // there is none, as in a text of digits.
  static TextDirection DetectDirection(std::string_view utf8, TextDirection otherwise = TextDirection::LeftToRight);
  // The same, false when the text has no strongly directed character.
  static bool StrongDirection(std::string_view utf8, TextDirection& out);

  FontLibrary& fonts() { return fonts_; }

 private:
  struct Impl;
  FontLibrary& fonts_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
