/*
 * Shapes a line in one pass: the segments are decoded into one array of code points, parallel
 * arrays give each its segment, face, script and bidi level, equal neighbours are grouped into
 * runs, and the runs are put in visual order and shaped by HarfBuzz. ShapeLine and Advance share
 * that pass with its buffer and arrays, so one shaper handles one call at a time. The two
 * direction functions keep no state and read only FriBidi's character types.
 */
#include "engine/text/TextShaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

#include "engine/text/FontFace.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/Utf8.h"

namespace velmora {

namespace {

// False for characters that have no script of their own, such as punctuation; Shape gives them one
// from the text around them.
bool RealScript(hb_script_t s) {
  return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN && s != HB_SCRIPT_INVALID;
}

// One such character, Arabic digits and right-to-left embedding controls included, is enough to
// make Shape run the full bidi algorithm.
bool RightToLeftType(FriBidiCharType t) {
  return t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_AN || t == FRIBIDI_TYPE_RLE ||
         t == FRIBIDI_TYPE_RLO || t == FRIBIDI_TYPE_RLI;
}

}  // namespace

// Working storage kept between calls so its memory is reused. The arrays from chars to levels
// share one index, the code point's place in the line.
struct TextShaper::Impl {
  struct Run {
    uint32_t start = 0, length = 0;
    int face = 0;
    uint16_t segment = 0;
    FriBidiLevel level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
  };
  hb_buffer_t* buffer = hb_buffer_create();
  std::vector<uint32_t> chars;
  std::vector<uint16_t> segmentOf;
  std::vector<int> faceOf;
  std::vector<hb_script_t> scriptOf;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiBracketType> brackets;
  std::vector<FriBidiLevel> levels;
  std::vector<Run> runs;
  std::vector<uint32_t> order;
  std::vector<hb_language_t> languages;  // per entry, looked up once
  ShapedLine scratch;

  ~Impl() { hb_buffer_destroy(buffer); }

  hb_language_t LanguageOf(FontLibrary& fonts, int entry) {
    if (languages.size() < size_t(fonts.entryCount())) languages.resize(size_t(fonts.entryCount()), nullptr);
    hb_language_t& l = languages[size_t(entry)];
    if (!l) {
      const std::string& tag = fonts.entry(entry).language;
      l = tag.empty() ? HB_LANGUAGE_INVALID : hb_language_from_string(tag.c_str(), int(tag.size()));
      if (!l) l = HB_LANGUAGE_INVALID;
    }
    return l;
  }

  void Shape(FontLibrary& fonts, int entry, const ShapeSegment* segs, size_t count, TextDirection base,
             ShapedLine& out) {
    out.Clear();
    out.direction = base;
    // Filled before the early returns below, so an empty line, or one for which no face exists,
    // still reports an advance of 0 for each segment.
    out.segmentAdvance.assign(count, 0.0f);
    chars.clear();
    segmentOf.clear();
    for (size_t s = 0; s < count; ++s) {
      std::string_view t = segs[s].text;
      for (size_t i = 0; i < t.size();) {
        uint32_t c = utf8::Next(t, i);
        // A tab or other control character has no glyph: it takes the
        // room of a space instead of showing a missing-glyph box.
        if (c < 0x20 || c == 0x7F) c = ' ';
        chars.push_back(c);
        segmentOf.push_back(uint16_t(s));
      }
    }
    const size_t n = chars.size();
    if (n == 0) return;

    // Faces: the fallback chain per character.
    faceOf.resize(n);
    // Carried across segment borders, so a combining mark that opens a segment can still take the
    // face of the letter before it.
    int previous = -1;
    for (size_t i = 0; i < n; ++i) {
      const ShapeSegment& sg = segs[segmentOf[i]];
      int f = fonts.FaceFor(entry, sg.bold, sg.italic, chars[i], previous);
      if (f < 0) return;  // no face at all: nothing can be drawn
      faceOf[i] = previous = f;
    }

    // Scripts: punctuation, digits and spaces belong to the text around them.
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    scriptOf.resize(n);
    // A neutral character takes the last real script before it: in "abc, 12" the comma, space and
    // digits become Latin. Those before the first real script take that one, and a line without
    // any, such as "12:30", stays common.
    hb_script_t last = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < n; ++i) {
      hb_script_t s = hb_unicode_script(uf, chars[i]);
      if (RealScript(s)) last = s;
      scriptOf[i] = RealScript(s) ? s : last;
    }
    hb_script_t first = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < n; ++i)
      if (RealScript(scriptOf[i])) {
        first = scriptOf[i];
        break;
      }
    for (size_t i = 0; i < n && !RealScript(scriptOf[i]); ++i) scriptOf[i] = first;

    // Levels: all left to right unless something reads the other way.
    types.resize(n);
    fribidi_get_bidi_types(chars.data(), FriBidiStrIndex(n), types.data());
    bool bidi = base == TextDirection::RightToLeft;
    for (size_t i = 0; i < n && !bidi; ++i) bidi = RightToLeftType(types[i]);
    levels.assign(n, 0);
    if (bidi) {
      brackets.resize(n);
      fribidi_get_bracket_types(chars.data(), FriBidiStrIndex(n), types.data(), brackets.data());
      FriBidiParType dir = base == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
      // FriBidi returns 0 on failure; the whole line then gets the plain level of its base
      // direction.
      if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &dir, levels.data()))
        levels.assign(n, base == TextDirection::RightToLeft ? 1 : 0);
    }

    // Runs of one face, segment, level and script, in reading order.
    runs.clear();
    for (size_t i = 0; i < n; ++i) {
      if (!runs.empty()) {
        Run& r = runs.back();
        if (r.face == faceOf[i] && r.segment == segmentOf[i] && r.level == levels[i] && r.script == scriptOf[i]) {
          ++r.length;
          continue;
        }
      }
      Run r;
      r.start = uint32_t(i);
      r.length = 1;
      r.face = faceOf[i];
      r.segment = segmentOf[i];
      r.level = levels[i];
      r.script = scriptOf[i];
      runs.push_back(r);
    }

    // Visual order (rule L2): from the highest level down to the lowest odd
    // one, reverse every stretch of runs at that level or above.
    order.resize(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) order[i] = uint32_t(i);
    // minOdd starts above any level, so a line with even levels only skips the reversal
    // altogether.
    int maxLevel = 0, minOdd = 1000;
    for (const Run& r : runs) {
      maxLevel = std::max(maxLevel, int(r.level));
      if (r.level % 2) minOdd = std::min(minOdd, int(r.level));
    }
    // Runs A B C D E at levels 0 1 2 1 0: level 2 reverses C alone, level 1 turns B C D into D C
    // B, and the line reads A D C B E. Only order changes; runs stays in reading order.
    for (int lv = maxLevel; lv >= minOdd && lv > 0; --lv) {
      for (size_t i = 0; i < order.size();) {
        if (runs[order[i]].level < lv) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < order.size() && runs[order[j]].level >= lv) ++j;
        std::reverse(order.begin() + ptrdiff_t(i), order.begin() + ptrdiff_t(j));
        i = j;
      }
    }

    hb_language_t language = LanguageOf(fonts, entry);
    for (uint32_t ri : order) {
      const Run& r = runs[ri];
      FontFace& face = fonts.face(r.face);
      hb_buffer_clear_contents(buffer);
      // The text is the whole line and the run is given by offset, so clusters come back as
      // indices into chars, not into the run.
      hb_buffer_add_codepoints(buffer, chars.data(), int(n), r.start, int(r.length));
      // Clearing the buffer drops direction, script and language, so they are set for each run.
      // Odd levels are right to left; HarfBuzz returns those glyphs already in visual order, so
      // they can be appended as they come.
      hb_buffer_set_direction(buffer, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer, r.script);
      if (language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buffer, language);
      hb_shape(face.hbFont(), buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      // Turns font units into em: an advance of 1200 in a face with 2000 units per em becomes 0.6.
      const float em = 1.0f / float(face.unitsPerEm());
      float sum = 0;
      for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph sg;
        sg.glyph = info[g].codepoint;
        sg.face = uint16_t(r.face);
        sg.segment = r.segment;
        sg.cluster = info[g].cluster;
        sg.advance = float(pos[g].x_advance) * em;
        // Only glyphs that move the pen get the extra width, so marks with no advance stay on
        // their letter.
        if (sg.advance > 0) sg.advance += face.fakeBoldAdvance();
        sg.xOffset = float(pos[g].x_offset) * em;
        sg.yOffset = float(pos[g].y_offset) * em;
        sum += sg.advance;
        out.glyphs.push_back(sg);
      }
      // Added rather than assigned, because a segment is split into several runs where its face,
      // script or level changes.
      out.segmentAdvance[r.segment] += sum;
    }
  }
};

TextShaper::TextShaper(FontLibrary& fonts) : fonts_(fonts), impl_(std::make_unique<Impl>()) {}
TextShaper::~TextShaper() = default;

void TextShaper::ShapeLine(int entry, const ShapeSegment* segments, size_t count, TextDirection base, ShapedLine& out) {
  impl_->Shape(fonts_, entry, segments, count, base, out);
}

// Shapes the text as a single segment in its own detected direction, so that segment's advance is
// the whole width.
float TextShaper::Advance(int entry, bool bold, bool italic, std::string_view utf8) {
  ShapeSegment s{utf8, bold, italic};
  impl_->Shape(fonts_, entry, &s, 1, DetectDirection(utf8), impl_->scratch);
  return impl_->scratch.segmentAdvance.empty() ? 0 : impl_->scratch.segmentAdvance[0];
}

// Digits, Arabic ones included, are passed over as not strong. When nothing strong is found, out
// stays untouched, which DetectDirection relies on to return its default.
bool TextShaper::StrongDirection(std::string_view text, TextDirection& out) {
  for (size_t i = 0; i < text.size();) {
    FriBidiCharType t = fribidi_get_bidi_type(utf8::Next(text, i));
    if (t == FRIBIDI_TYPE_LTR) {
      out = TextDirection::LeftToRight;
      return true;
    }
    if (t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL) {
      out = TextDirection::RightToLeft;
      return true;
    }
  }
  return false;
}

TextDirection TextShaper::DetectDirection(std::string_view text, TextDirection otherwise) {
  TextDirection d = otherwise;
  StrongDirection(text, d);
  return d;
}

}  // namespace velmora
