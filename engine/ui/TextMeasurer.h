// How wide a run of text is and how tall its lines are. The layout of
// texts (wrapping, alignment, preferred sizes) asks the current measurer;
// the renderer plugs in one backed by the real fonts, and until then (and
// headless) an approximate one stands in, so that layout is the same on
// every machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

struct TextStyle {
  std::string_view font;  // a font-list entry name, as Text::font holds it
  float size = 14;        // canvas units
  bool bold = false;
  bool italic = false;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Advance of a run of UTF-8 text set on one line, in canvas units.
  virtual float Width(const TextStyle& style, std::string_view utf8) = 0;
  // Distance between the baselines of two lines at line spacing 1.
  virtual float LineHeight(const TextStyle& style) = 0;
  // Distance from the top of a line down to its baseline.
  virtual float Ascent(const TextStyle& style) = 0;

  static TextMeasurer& Current();
  // Installs a measurer (nullptr: the approximate one again). The caller
  // keeps it alive while installed. Every cached text layout is redone.
  static void Set(TextMeasurer* measurer);
  // Changes whenever the measurer does.
  static uint32_t version();
};

// Widths by character class, close to a sans-serif face: a space or narrow
// letter 0.28 em, digits 0.55, capitals 0.65, most letters 0.52, CJK and
// other wide characters 1 em; bold 8 % wider. Lines are 1.2 em apart with
// the baseline 0.95 em below a line's top.
class ApproximateTextMeasurer final : public TextMeasurer {
 public:
  float Width(const TextStyle& style, std::string_view utf8) override;
  float LineHeight(const TextStyle& style) override { return style.size * 1.2f; }
  float Ascent(const TextStyle& style) override { return style.size * 0.95f; }
  static float Em(uint32_t codePoint);
};

}  // namespace velmora
