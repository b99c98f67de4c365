/*
 * Turns marked-up text into plain text plus a list of style runs, and reads colour values. Parse
 * scans from left to right with a current style, in which bold and italic are depth counters, and
 * with stacks of the colours and sizes to return to. When a bracketed piece is accepted as a tag,
 * the text before it is emitted under the style that held until then and scanning resumes after
 * the tag; a rejected piece stays in the pending text. Unclosed tags are no error: their style
 * lasts to the end of the text.
 */
#include "engine/ui/RichText.h"

#include <charconv>

namespace velmora {

namespace {

// Red sits in the top byte and alpha in the lowest, the order FromRgba unpacks: 0xffa500ff becomes
// 255, 165, 0 and 255, each divided by 255.
struct NamedColor {
  const char* name;
  uint32_t rgba;
};

constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},    {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff},   {"green", 0x008000ff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},     {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},   {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff},  {"purple", 0x800080ff},   {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},    {"white", 0xffffffff},    {"yellow", 0xffff00ff},
};

Color FromRgba(uint32_t v) {
  return {float((v >> 24) & 0xff) / 255.0f, float((v >> 16) & 0xff) / 255.0f, float((v >> 8) & 0xff) / 255.0f,
          float(v & 0xff) / 255.0f};
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Strips one pair of matching quotes. A lone quote character, or a pair that differs, is left in
// place, so the value then fails to parse in the callers.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

struct Style {
  bool hasColor = false;
  Color color;
  // Depth counters rather than flags: after two b tags and one /b the text is still bold.
  int bold = 0;
  int italic = 0;
  float size = 0;
};

}  // namespace

bool RichText::ParseColor(std::string_view v, Color& out) {
  v = Unquote(v);
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return false;
    uint32_t value = 0;
    auto [p, ec] = std::from_chars(v.data() + 1, v.data() + v.size(), value, 16);
    // The digits must be used up entirely: #12345g stops at the g and is rejected.
    if (ec != std::errc() || p != v.data() + v.size()) return false;
    // Six digits carry no alpha, so an opaque one is appended: 0xff8000 becomes 0xff8000ff.
    if (v.size() == 7) value = (value << 8) | 0xff;
    out = FromRgba(value);
    return true;
  }
  for (const NamedColor& n : kNames)
    if (EqualsNoCase(v, n.name)) {
      out = FromRgba(n.rgba);
      return true;
    }
  return false;
}

void RichText::Parse(std::string_view src, bool richText, std::string& plain, std::vector<RichSpan>& spans) {
  plain.clear();
  spans.clear();
  // Style stacks; the parse is flat, so nesting depth is bounded by the text.
  struct SavedColor {
    // Saved along with the colour so that closing the outermost colour tag returns to the widget's
    // own colour.
    bool hasColor;
    Color color;
  };
  std::vector<SavedColor> colors;
  std::vector<float> sizes;
  Style style;

  // Appends a piece in the current style. If the last run has the same style it is extended
  // instead, so an empty bold pair between "a" and "b" still gives the single run 0 to 2.
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    uint32_t begin = uint32_t(plain.size());
    plain.append(piece);
    uint32_t end = uint32_t(plain.size());
    if (!spans.empty()) {
      RichSpan& last = spans.back();
      bool same = last.end == begin && last.hasColor == style.hasColor &&
                  (!style.hasColor || last.color == style.color) && last.bold == (style.bold > 0) &&
                  last.italic == (style.italic > 0) && last.size == style.size;
      if (same) {
        last.end = end;
        return;
      }
    }
    RichSpan s;
    s.begin = begin;
    s.end = end;
    s.hasColor = style.hasColor;
    s.color = style.color;
    s.bold = style.bold > 0;
    s.italic = style.italic > 0;
    s.size = style.size;
    spans.push_back(s);
  };

  // Applies a tag; false when it is not markup (then it is shown as text).
  auto apply = [&](std::string_view tag) {
    if (tag == "b") return ++style.bold, true;
    if (tag == "i") return ++style.italic, true;
    // Bold, italic, colour and size close independently of one another, so tags may overlap
    // without being properly nested.
    if (tag == "/b") {
      if (style.bold == 0) return false;
      return --style.bold, true;
    }
    if (tag == "/i") {
      if (style.italic == 0) return false;
      return --style.italic, true;
    }
    if (tag == "/color") {
      if (colors.empty()) return false;
      style.hasColor = colors.back().hasColor;
      style.color = colors.back().color;
      colors.pop_back();
      return true;
    }
    if (tag == "/size") {
      if (sizes.empty()) return false;
      style.size = sizes.back();
      sizes.pop_back();
      return true;
    }
    if (tag.substr(0, 6) == "color=") {
      Color c;
      if (!ParseColor(tag.substr(6), c)) return false;
      colors.push_back({style.hasColor, style.color});
      style.color = c;
      style.hasColor = true;
      return true;
    }
    if (tag.substr(0, 5) == "size=") {
      std::string_view v = Unquote(tag.substr(5));
      int n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // Accepts whole numbers from 1 to 1000 with nothing after them, so 12px is refused. The
      // check comes before the push, so a refused tag leaves style and stack untouched.
      if (ec != std::errc() || p != v.data() + v.size() || n <= 0 || n > 1000) return false;
      sizes.push_back(style.size);
      style.size = float(n);
      return true;
    }
    return false;
  };

  size_t i = 0, textStart = 0;
  while (richText && i < src.size()) {
    if (src[i] != '<') {
      ++i;
      continue;
    }
    size_t close = src.find('>', i + 1);
    size_t reopen = src.find('<', i + 1);
    // With no '>' left, no later '<' can be a tag either; the final emit takes the rest.
    if (close == std::string_view::npos) break;
    if (reopen != std::string_view::npos && reopen < close) {
      ++i;  // "<" with another "<" before its ">": not a tag
      continue;
    }
    // apply must run first, since a refused tag does not end the pending text. But it changes the
    // style, so the old one is put back while the text before the tag is emitted.
    Style before = style;
    if (apply(src.substr(i + 1, close - i - 1))) {
      Style after = style;
      style = before;
      emit(src.substr(textStart, i - textStart));
      style = after;
      i = close + 1;
      textStart = i;
    } else {
      // textStart stays where it is, so the refused tag is emitted later as ordinary text.
      ++i;
    }
  }
  // Emits what follows the last accepted tag. With rich text off the loop does not run, so this is
  // the whole source in one run; an empty source yields no runs.
  emit(src.substr(textStart));
}

}  // namespace velmora
