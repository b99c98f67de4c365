/*
 * Holds the process-wide measurer and the fallback used while none is installed. Set bumps a
 * version that cached layouts compare against.
 */
#include "engine/ui/TextMeasurer.h"

#include "engine/ui/Utf8.h"

namespace velmora {

namespace {
ApproximateTextMeasurer approximate;
TextMeasurer* current = nullptr;
uint32_t measurerVersion = 1;
}  // namespace

TextMeasurer& TextMeasurer::Current() { return current ? *current : approximate; }

void TextMeasurer::Set(TextMeasurer* m) {
  current = m;
  ++measurerVersion;
}

uint32_t TextMeasurer::version() { return measurerVersion; }

float ApproximateTextMeasurer::Em(uint32_t c) {
  if (utf8::IsWide(c)) return 1.0f;
  constexpr std::string_view kNarrow = " iljI.,:;'!|";
  // Tested before the capitals, so 'I' gets 0.28. The range check stops larger code points from
  // being cut down to a narrow letter.
  if (c < 0x80 && kNarrow.find(char(c)) != std::string_view::npos) return 0.28f;
  if (c == 'm' || c == 'w') return 0.8f;
  if (c == 'M' || c == 'W') return 0.9f;
  if (c >= '0' && c <= '9') return 0.55f;
  if (c >= 'A' && c <= 'Z') return 0.65f;
  return 0.52f;
}

float ApproximateTextMeasurer::Width(const TextStyle& style, std::string_view s) {
  float em = 0;
  for (size_t i = 0; i < s.size();) em += Em(utf8::Next(s, i));
  // "Hi" at size 10 is (0.65 + 0.28) * 10 = 9.3.
  return em * style.size * (style.bold ? 1.08f : 1.0f);
}

}  // namespace velmora
