// The markup of text widgets: <color=name> or <color=#rrggbb[aa]> … </color>,
// <b> … </b>, <i> … </i> and <size=n> … </size>, nested as they come. A tag
// that is not one of these, or a closing tag with nothing open, is shown as
// it stands, as is everything when rich text is off. The result is the
// plain text and the runs of one style that cover it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace velmora {

struct RichSpan {
  uint32_t begin = 0, end = 0;  // bytes of the plain text
  bool hasColor = false;        // else the widget's own colour
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 0;  // 0: the widget's own size
};

class RichText {
 public:
  // Replaces plain and spans. Spans are in order, cover the plain text
  // without gaps and are never empty.
  static void Parse(std::string_view source, bool richText, std::string& plain, std::vector<RichSpan>& spans);
  // A colour name of the markup (red, green, lime, orange, …) or #rrggbb /
  // #rrggbbaa.
  static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace velmora
