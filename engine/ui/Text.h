// A text in the object's rect.
//
// `font` names an entry of the language's font lists (font A for titles and
// buttons, font B for longer texts); the renderer finds the face. The text
// may carry markup (see RichText) and line breaks; with horizontalOverflow
// Wrap it wraps at the rect's width, and with verticalOverflow Truncate only
// the lines that fit the rect's height are shown. A banner may fade each
// line from the text's colour down to gradientEndColor.
//
// Layout is measured by the current TextMeasurer and kept until the text,
// its settings, its rect or the measurer change.
#pragma once

#include <string>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

namespace velmora {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
VELMORA_ENUM_NAMES(FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic");
enum class HorizontalWrapMode { Wrap, Overflow };
VELMORA_ENUM_NAMES(HorizontalWrapMode, "Wrap", "Overflow");
enum class VerticalWrapMode { Truncate, Overflow };
VELMORA_ENUM_NAMES(VerticalWrapMode, "Truncate", "Overflow");

class Text final : public Graphic {
 public:
  std::string text;
  std::string font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  bool supportRichText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  bool gradient = false;
  Color gradientEndColor = Color::white();

  static void Reflect(TypeBuilder<Text>& t);

  // The text without its markup, and the style runs over it.
  const std::string& plainText() const;
  const std::vector<RichSpan>& spans() const;
  // Lines for the current rect.
  const TextLayout& layout() const;
  // Width of the longest line unwrapped; height of all lines when wrapped
  // at `width`.
  float PreferredWidth() const;
  float PreferredHeight(float width) const;

  void Populate(UIDrawContext& ctx) const override;

 private:
  struct Key {
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false, truncate = false;
    UIRect rect;
    uint32_t parseVersion = 0, measurer = 0;
    bool operator==(const Key&) const = default;
  };
  void Parse() const;
  TextLayoutSettings Settings(const UIRect& rect, bool wrap, bool truncate) const;
  Key KeyFor(const UIRect& rect, bool wrap, bool truncate) const;
  const TextLayout& Cached(TextLayout& layout, Key& key, std::string& keyFont, const UIRect& rect, bool wrap,
                           bool truncate) const;

  mutable std::string parsedSource_;
  mutable bool parsedRich_ = false;
  mutable bool parsed_ = false;
  mutable uint32_t parseVersion_ = 0;
  mutable std::string plain_;
  mutable std::vector<RichSpan> spans_;
  mutable TextLayout layout_, preferredLayout_;
  mutable Key layoutKey_, preferredKey_;
  mutable std::string layoutFont_, preferredFont_;
};

}  // namespace velmora
