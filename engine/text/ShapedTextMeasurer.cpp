/*
 * Measures text by asking the shaper for its advance in em and scaling by the style's size, so one
 * cached advance serves every size.
 */
#include "engine/text/ShapedTextMeasurer.h"

#include "engine/text/FontLibrary.h"
#include "engine/text/TextHash.h"
#include "engine/text/TextShaper.h"

namespace velmora {

float ShapedTextMeasurer::Width(const TextStyle& style, std::string_view utf8) {
  if (utf8.empty()) return 0;
  int entry = fonts_.Find(style.font);
  TextHash h;
  h.Add(uint32_t(entry));
  h.Add(uint32_t((style.bold ? 1 : 0) | (style.italic ? 2 : 0)));
  h.Add(utf8);
  auto it = advances_.find(h.value());
  if (it == advances_.end()) {
    // Dropping the whole map at the limit bounds its memory without tracking use; the text just
    // missed is then shaped and stored afresh.
    if (advances_.size() >= kMaxCached) advances_.clear();
    it = advances_.emplace(h.value(), shaper_.Advance(entry, style.bold, style.italic, utf8)).first;
  }
  return it->second * style.size;
}

float ShapedTextMeasurer::LineHeight(const TextStyle& style) {
  return fonts_.Metrics(fonts_.Find(style.font)).lineHeight * style.size;
}

float ShapedTextMeasurer::Ascent(const TextStyle& style) {
  return fonts_.Metrics(fonts_.Find(style.font)).ascent * style.size;
}

}  // namespace velmora
