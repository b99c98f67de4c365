/*
 * Opens every readable font face in one folder and answers font queries from memory. The
 * constructor fills faces_ once, and Match then scans that list, filtering by family and character
 * before scoring by weight and slant. The faces stay open until the destructor closes them, so the
 * FreeType library passed in must outlive the catalogue.
 */
#include "engine/text/web/WebFontCatalogue.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

// Folds ASCII letters only; other bytes pass through, so accented family names must match exactly.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

struct WebFontCatalogue::Face {
  std::string file;
  int index = 0;
  std::string family;  // lower case
  int weight = 400;
  bool italic = false;
  FT_Face face = nullptr;  // kept open to answer which characters it has
};

WebFontCatalogue::WebFontCatalogue(FT_LibraryRec_* library, const std::string& directory) : library_(library) {
  std::error_code ec;
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(directory, ec))
    if (e.is_regular_file(ec)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());  // the same order on every load
  for (const std::string& file : files) {
    // Starts at 1 so that face 0 gets opened; its num_faces then extends the loop over a
    // collection.
    FT_Long count = 1;
    for (FT_Long i = 0; i < count; ++i) {
      FT_Face f = nullptr;
      if (FT_New_Face(library_, file.c_str(), i, &f) != 0) break;
      count = f->num_faces;
      Face face;
      face.file = file;
      face.index = int(i);
      face.family = Lower(f->family_name ? f->family_name : "");
      face.italic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      face.weight = (f->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
      // The OS/2 weight replaces the 400 or 700 guessed from the style flag, unless it is below
      // 100.
      if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->usWeightClass >= 100)
        face.weight = std::min(900, int(os2->usWeightClass));
      face.face = f;
      faces_.push_back(std::move(face));
    }
  }
}

WebFontCatalogue::~WebFontCatalogue() {
  for (Face& f : faces_) FT_Done_Face(f.face);
}

bool WebFontCatalogue::Match(const char* family, int weight, bool italic, uint32_t codePoint,
                             WebFontMatch& out) const {
  const std::string wanted = family ? Lower(family) : std::string();
  const Face* best = nullptr;
  int bestScore = 0;
  for (const Face& f : faces_) {
    if (family && f.family != wanted) continue;
    if (codePoint && FT_Get_Char_Index(f.face, codePoint) == 0) continue;
    // Nearest weight first; the asked-for slant breaks a tie.
    int score = std::abs(f.weight - weight) * 2 + (f.italic == italic ? 0 : 1);
    // Strictly less, so on equal scores the earlier face in file order wins.
    if (!best || score < bestScore) {
      best = &f;
      bestScore = score;
    }
  }
  if (!best) return false;
  out.file = best->file;
  out.index = best->index;
  // Asked for 700, a 400 face is emboldened (400 < 550) but a 600 face is not.
  out.fakeBold = weight >= 600 && best->weight < weight - 150;
  out.fakeItalic = italic && !best->italic;
  return true;
}

}  // namespace velmora
