// The interface's text measurer backed by the real fonts: widths are the
// shaped advances (kerning, ligatures, Arabic joining forms, fallback faces
// included), line heights and ascents those of the entry's first face or
// of its overrides. Works without a GPU, so headless layout can use it.
//
//   TextMeasurer::Set(&measurer);   // re-lays every text
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/ui/TextMeasurer.h"

namespace velmora {

class FontLibrary;
class TextShaper;

class ShapedTextMeasurer final : public TextMeasurer {
 public:
  ShapedTextMeasurer(FontLibrary& fonts, TextShaper& shaper) : fonts_(fonts), shaper_(shaper) {}

  float Width(const TextStyle& style, std::string_view utf8) override;
  float LineHeight(const TextStyle& style) override;
  float Ascent(const TextStyle& style) override;

 private:
  // Layout measures the same words again whenever a text changes (a score
  // counting up); their advances in em are kept, keyed by a hash of the
  // entry, the style and the text.
  static constexpr size_t kMaxCached = 8192;
  FontLibrary& fonts_;
  TextShaper& shaper_;
  std::unordered_map<uint64_t, float> advances_;
};

}  // namespace velmora
