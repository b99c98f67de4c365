// The font lists of the interface and the faces behind them.
//
// A text names a font-list entry (Text::font, e.g. "JapaneseA"); the entry
// names font families in order of preference, a weight and a language. The
// library finds each family's file through fontconfig, adds the shared
// fallback families behind the entry's own, and, for a character none of
// them has, asks fontconfig for any installed face that covers it. So a
// Japanese player name in an English label still draws.
//
// The entries come from a content file (content/fonts.json, described in
// docs/text.md), which also holds the A and B font lists of the eleven
// languages. Faces are opened on first use and kept for the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/GlyphBitmap.h"

namespace velmora {

class FontFace;

struct FontListEntry {
  std::string name;
  std::vector<std::string> families;  // fontconfig family names, best first
  int weight = 400;                   // OpenType weight, 100 to 900
  std::string language;               // BCP 47 tag handed to the shaper ("ja", "ar", ...)
  // Overrides of the first face's metrics, em (0: the font's own).
  float lineHeight = 0;
  float ascent = 0;
};

// Vertical metrics of an entry, em.
struct FontListMetrics {
  float lineHeight = 1.2f;  // baseline to baseline
  float ascent = 0.95f;     // top of a line to its baseline
};

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Reads a font-list file. The whole file is checked first: on an error
  // nothing changes and `error` names the file and the JSON path. A family
  // that is not installed is no error (the fallbacks take over); it is
  // listed in missingFamilies().
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadText(std::string_view json, const std::string& where, std::string& error);

  int entryCount() const;
  const FontListEntry& entry(int index) const;
  // The entry of that name; the default entry for an empty or unknown name.
  int Find(std::string_view name) const;
  int defaultEntry() const;
  // Font names of each language, in the order of the interface languages.
  const std::vector<std::string>& listFontLangA() const;
  const std::vector<std::string>& listFontLangB() const;
  // True when at least one face could be found for the default entry.
  bool HasFaces();
  std::vector<std::string> missingFamilies() const;

  // The faces an entry draws with in that style, best first.
  const std::vector<int>& Chain(int entry, bool bold, bool italic);
  // The face that draws `codePoint`: a mark or joiner stays with the face
  // of the character before it when that face has it, anything else takes
  // the first face of the chain that has it, then any installed face, and
  // at last the entry's first face (which shows its missing-glyph box).
  // -1 only when no face exists at all.
  int FaceFor(int entry, bool bold, bool italic, uint32_t codePoint, int previousFace);
  FontListMetrics Metrics(int entry);

  int faceCount() const;
  FontFace& face(int id);
  // Rasterises a glyph of a face (see FontFace::Rasterize).
  bool Rasterize(int face, uint32_t glyph, float pixelSize, float penOffset, GlyphBitmap& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
