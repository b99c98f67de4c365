#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Utf8.h"

namespace velmora {

TextStyle TextLayout::StyleOf(const RichSpan& span, const TextLayoutSettings& s) {
  TextStyle st;
  st.font = s.font;
  st.size = span.size > 0 ? span.size : s.fontSize;
  st.bold = span.bold || s.bold;
  st.italic = span.italic || s.italic;
  return st;
}

void TextLayout::Build(std::string_view plain, const std::vector<RichSpan>& spans, const TextLayoutSettings& s,
                       TextMeasurer& m) {
  lines.clear();
  segments.clear();
  pieces_.clear();
  lineAscents_.clear();
  width = height = 0;

  // 1. Cut the text into words, spaces and breaks, never across a span.
  uint32_t lastChar = 0;  // the last character of the piece before
  for (uint32_t si = 0; si < spans.size(); ++si) {
    const RichSpan& sp = spans[si];
    TextStyle st = StyleOf(sp, s);
    size_t i = sp.begin;
    while (i < sp.end) {
      size_t start = i;
      uint32_t c = utf8::Next(plain, i);
      Piece::Kind kind = c == '\n' ? Piece::Break : (c == ' ' || c == 0x3000 || c == '\t') ? Piece::Space : Piece::Word;
      uint32_t last = c;
      if (kind == Piece::Word && !utf8::IsWide(c)) {
        // Extend over the rest of the word in this span.
        while (i < sp.end) {
          size_t j = i;
          uint32_t d = utf8::Next(plain, j);
          if (d == '\n' || d == ' ' || d == 0x3000 || d == '\t' || utf8::IsWide(d)) break;
          i = j;
          last = d;
        }
      }
      // A word continues the one before it across a change of style; a
      // wide character stands alone, so a break may follow it, except that
      // closing punctuation never starts a line and opening punctuation
      // never ends one.
      bool joined = false;
      if (kind == Piece::Word && !pieces_.empty() && pieces_.back().kind == Piece::Word &&
          pieces_.back().end == start) {
        size_t k = pieces_.back().begin;
        joined = (!utf8::IsWide(c) && !utf8::IsWide(utf8::Next(plain, k))) || utf8::NoBreakBefore(c) ||
                 utf8::NoBreakAfter(lastChar);
      }
      lastChar = kind == Piece::Word ? last : 0;
      float w = kind == Piece::Break ? 0 : m.Width(st, plain.substr(start, i - start));
      pieces_.push_back({uint32_t(start), uint32_t(i), si, w, kind, joined});
    }
  }

  // 2. Fill lines.
  const float maxWidth = s.rect.width;
  // Pieces of the line being filled, kept in the segment array until the
  // line is finished; `lineStart` is where they begin.
  uint32_t lineStart = 0;
  float x = 0;
  bool lineHasWord = false;
  auto place = [&](const Piece& p, uint32_t begin, uint32_t end, float w) {
    segments.push_back({begin, end, p.span, x, w});
    x += w;
  };
  auto finishLine = [&](uint32_t spanForEmpty) {
    // Trailing spaces take no width.
    float lineWidth = 0;
    for (uint32_t k = lineStart; k < segments.size(); ++k) {
      const TextSegment& seg = segments[k];
      bool isSpace = true;
      for (uint32_t b = seg.begin; b < seg.end; ++b)
        if (plain[b] != ' ' && plain[b] != '\t') isSpace = false;
      if (!isSpace) lineWidth = seg.x + seg.width;
    }
    TextLine line;
    line.firstSegment = lineStart;
    line.segmentCount = uint32_t(segments.size()) - lineStart;
    line.width = lineWidth;
    float lh = 0, asc = 0;
    for (uint32_t k = lineStart; k < segments.size(); ++k) {
      TextStyle st = StyleOf(spans[segments[k].span], s);
      lh = std::max(lh, m.LineHeight(st));
      asc = std::max(asc, m.Ascent(st));
    }
    if (line.segmentCount == 0) {
      TextStyle st = spans.empty() ? StyleOf(RichSpan{}, s) : StyleOf(spans[spanForEmpty], s);
      lh = m.LineHeight(st);
      asc = m.Ascent(st);
    }
    line.height = lh * s.lineSpacing;
    lines.push_back(line);
    lineAscents_.push_back(asc);
    lineStart = uint32_t(segments.size());
    x = 0;
    lineHasWord = false;
  };

  for (size_t pi = 0; pi < pieces_.size();) {
    const Piece& p = pieces_[pi];
    if (p.kind == Piece::Break) {
      finishLine(p.span);
      ++pi;
      continue;
    }
    if (p.kind == Piece::Space) {
      place(p, p.begin, p.end, p.width);
      ++pi;
      continue;
    }
    // A word: this piece and the ones joined to it.
    size_t pe = pi + 1;
    float wordWidth = p.width;
    while (pe < pieces_.size() && pieces_[pe].joined) wordWidth += pieces_[pe++].width;
    if (s.wrap && lineHasWord && x + wordWidth > maxWidth) {
      // Drop the spaces the wrap falls on.
      while (segments.size() > lineStart) {
        const TextSegment& last = segments.back();
        if (plain[last.begin] != ' ' && plain[last.begin] != '\t') break;
        x -= last.width;
        segments.pop_back();
      }
      finishLine(p.span);
    }
    if (s.wrap && wordWidth > maxWidth) {
      // Too long for any line: break between characters.
      for (size_t k = pi; k < pe; ++k) {
        const Piece& q = pieces_[k];
        TextStyle st = StyleOf(spans[q.span], s);
        size_t i = q.begin;
        while (i < q.end) {
          size_t start = i;
          utf8::Next(plain, i);
          float w = m.Width(st, plain.substr(start, i - start));
          if (x > 0 && x + w > maxWidth) finishLine(q.span);
          place(q, uint32_t(start), uint32_t(i), w);
          lineHasWord = true;
        }
      }
    } else {
      for (size_t k = pi; k < pe; ++k) place(pieces_[k], pieces_[k].begin, pieces_[k].end, pieces_[k].width);
      lineHasWord = true;
    }
    pi = pe;
  }
  if (!pieces_.empty() || lines.empty()) finishLine(spans.empty() ? 0 : uint32_t(spans.size() - 1));
  if (plain.empty()) {
    lines.clear();
    lineAscents_.clear();
  }

  // 3. Merge neighbouring pieces of one span into one segment per run.
  std::vector<TextSegment>& segs = segments;  // compacted in place
  uint32_t out = 0;
  for (TextLine& line : lines) {
    uint32_t first = out;
    for (uint32_t k = line.firstSegment; k < line.firstSegment + line.segmentCount; ++k) {
      const TextSegment& seg = segs[k];
      if (out > first && segs[out - 1].span == seg.span && segs[out - 1].end == seg.begin) {
        segs[out - 1].end = seg.end;
        segs[out - 1].width = seg.x + seg.width - segs[out - 1].x;
      } else {
        segs[out++] = seg;
      }
    }
    line.firstSegment = first;
    line.segmentCount = out - first;
  }
  segs.resize(out);

  // 4. Truncate, then place the block and each line in the rect.
  float total = 0;
  size_t kept = 0;
  for (; kept < lines.size(); ++kept) {
    if (s.truncate && total + lines[kept].height > s.rect.height + 1e-3f) break;
    total += lines[kept].height;
  }
  if (kept < lines.size()) {
    segs.resize(kept ? lines[kept - 1].firstSegment + lines[kept - 1].segmentCount : 0);
    lines.resize(kept);
  }
  height = total;
  float top = s.rect.yMax() - (s.rect.height - total) * VerticalAlignment(s.alignment);
  const float ha = HorizontalAlignment(s.alignment);
  for (size_t k = 0; k < lines.size(); ++k) {
    TextLine& line = lines[k];
    line.x = s.rect.x + (s.rect.width - line.width) * ha;
    line.baseline = top - lineAscents_[k];
    top -= line.height;
    width = std::max(width, line.width);
  }
}

}  // namespace velmora
