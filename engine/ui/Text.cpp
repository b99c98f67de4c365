/*
 * Turns a text string into laid-out lines and hands them to the draw list. Parse strips the markup
 * into plain_ and spans_, Cached builds a layout from those, and Populate copies the lines and
 * segments of that layout into a UITextRun. The mutable members are caches filled from const
 * methods, so the getters do work on first use and whenever an input has changed. Two layouts are
 * kept, one for the object's rect and one for preferred sizes, so that measuring does not throw
 * away the one being drawn.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace velmora {

void Text::Reflect(TypeBuilder<Text>& t) {
  t.Field<&Text::text>("text");
  t.Field<&Text::font>("font");
  t.Field<&Text::fontSize>("fontSize");
  t.Field<&Text::fontStyle>("fontStyle");
  t.Field<&Text::lineSpacing>("lineSpacing");
  t.Field<&Text::supportRichText>("supportRichText");
  t.Field<&Text::alignment>("alignment");
  t.Field<&Text::horizontalOverflow>("horizontalOverflow");
  t.Field<&Text::verticalOverflow>("verticalOverflow");
  t.Field<&Text::gradient>("gradient");
  t.Field<&Text::gradientEndColor>("gradientEndColor");
}

void Text::Parse() const {
  // parsed_ is needed because an empty text equals the initial parsedSource_, and would otherwise
  // count as parsed before the first run.
  if (parsed_ && parsedRich_ == supportRichText && parsedSource_ == text) return;
  RichText::Parse(text, supportRichText, plain_, spans_);
  parsedSource_ = text;
  parsedRich_ = supportRichText;
  parsed_ = true;
  // Layout keys hold this number instead of the text, so a layout is rebuilt after any reparse
  // without comparing strings again.
  ++parseVersion_;
}

const std::string& Text::plainText() const {
  Parse();
  return plain_;
}

const std::vector<RichSpan>& Text::spans() const {
  Parse();
  return spans_;
}

// The result views the font member rather than owning a copy, so use it before font is changed.
TextLayoutSettings Text::Settings(const UIRect& rect, bool wrap, bool truncate) const {
  TextLayoutSettings s;
  s.font = font;
  s.fontSize = float(fontSize);
  s.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  s.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  s.lineSpacing = lineSpacing;
  s.alignment = alignment;
  s.wrap = wrap;
  s.truncate = truncate;
  s.rect = rect;
  return s;
}

// Reads parseVersion_ as it stands, so Parse must have run first, as Cached makes sure. A new
// setting that affects layout belongs here as well as in Settings, or changing it leaves a stale
// layout.
Text::Key Text::KeyFor(const UIRect& rect, bool wrap, bool truncate) const {
  Key k;
  k.fontSize = fontSize;
  k.fontStyle = fontStyle;
  k.lineSpacing = lineSpacing;
  k.alignment = alignment;
  k.wrap = wrap;
  k.truncate = truncate;
  k.rect = rect;
  k.parseVersion = parseVersion_;
  k.measurer = TextMeasurer::version();
  return k;
}

const TextLayout& Text::Cached(TextLayout& layout, Key& key, std::string& keyFont, const UIRect& rect, bool wrap,
                               bool truncate) const {
  Parse();
  Key k = KeyFor(rect, wrap, truncate);
  // A default Key never matches: its measurer is 0 while versions start at 1, so the first call
  // builds.
  if (k == key && keyFont == font) return layout;
  key = k;
  keyFont = font;
  layout.Build(plain_, spans_, Settings(rect, wrap, truncate), TextMeasurer::Current());
  return layout;
}

const TextLayout& Text::layout() const {
  const RectTransform* rt = rectTransform();
  // Without a RectTransform the text is laid out in a default rect.
  UIRect r = rt ? rt->rect() : UIRect{};
  return Cached(layout_, layoutKey_, layoutFont_, r, horizontalOverflow == HorizontalWrapMode::Wrap,
                verticalOverflow == VerticalWrapMode::Truncate);
}

float Text::PreferredWidth() const {
  // Only the width is read, and both overflow flags are off, so the zero height cuts nothing.
  UIRect r{0, 0, std::numeric_limits<float>::max(), 0};
  return Cached(preferredLayout_, preferredKey_, preferredFont_, r, false, false).width;
}

float Text::PreferredHeight(float width) const {
  UIRect r{0, 0, width, 0};
  // Shares its cache slot with PreferredWidth, so alternating the two can rebuild the layout each
  // time.
  return Cached(preferredLayout_, preferredKey_, preferredFont_, r, horizontalOverflow == HorizontalWrapMode::Wrap,
                false)
      .height;
}

void Text::Populate(UIDrawContext& ctx) const {
  const RectTransform* rt = rectTransform();
  Color base = finalColor();
  if (!rt || base.a <= 0) return;
  // This call also brings plain_ and spans_ up to date, which the loop below reads directly.
  const TextLayout& L = layout();
  if (L.lines.empty()) return;
  UIRect bounds = rt->ScreenRect();
  if (!ctx.Visible(bounds)) return;

  const Transform* t = transform();
  Vector3 ls = t->lossyScale();
  float sx = std::fabs(ls.x), sy = std::fabs(ls.y);
  if (sx <= 0 || sy <= 0) return;
  Vector3 axis = t->rotation() * Vector3{1, 0, 0};

  UIDrawList& out = *ctx.list;
  UITextRun run;
  run.fontOffset = ctx.AddChars(font);
  run.fontLength = uint32_t(font.size());
  run.alignment = alignment;
  run.rotation = std::atan2(axis.y, axis.x);
  run.gradient = gradient;
  run.gradientEndColor = MultiplyColor(gradientEndColor, tint());
  run.bounds = bounds;
  run.clipped = ctx.clipped;
  run.clip = ctx.clip;
  run.firstLine = uint32_t(out.lines.size());
  run.objectId = gameObject()->InstanceId();

  // Used only to resolve span styles, which do not depend on the rect, wrap or truncate.
  TextLayoutSettings settings = Settings({}, false, false);
  for (const TextLine& line : L.lines) {
    UITextLine ol;
    Vector3 o = t->TransformPoint({line.x, line.baseline, 0});
    ol.origin = {o.x, o.y};
    // Only the origin went through the transform, so sizes are scaled by hand: a 50 wide line at
    // scale 2 becomes 100.
    ol.width = line.width * sx;
    ol.height = line.height * sy;
    ol.firstSegment = uint32_t(out.segments.size());
    ol.segmentCount = line.segmentCount;
    for (uint32_t k = line.firstSegment; k < line.firstSegment + line.segmentCount; ++k) {
      const TextSegment& seg = L.segments[k];
      const RichSpan& span = spans_[seg.span];
      TextStyle st = TextLayout::StyleOf(span, settings);
      UITextSegment os;
      os.textOffset = ctx.AddChars(std::string_view(plain_).substr(seg.begin, seg.end - seg.begin));
      os.textLength = seg.end - seg.begin;
      os.x = seg.x * sx;
      os.width = seg.width * sx;
      os.size = st.size * sy;
      // Markup sets the colour; the text's own alpha and the tint still apply.
      os.color = span.hasColor ? MultiplyColor(span.color, Color{tint().r, tint().g, tint().b, base.a}) : base;
      os.bold = st.bold;
      os.italic = st.italic;
      out.segments.push_back(os);
    }
    out.lines.push_back(ol);
  }
  // Lines of earlier runs share the list, so the count is the growth since firstLine.
  run.lineCount = uint32_t(out.lines.size()) - run.firstLine;
  out.items.push_back({UIDrawKind::Text, uint32_t(out.texts.size())});
  out.texts.push_back(run);
}

}  // namespace velmora
