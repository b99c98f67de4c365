// The fonts of the browser build. A page has no fontconfig and no fonts
// of its own to look through: its fonts are the files packed into one
// folder, each known by the family name and weight in the file itself.
// FontLibrary asks this catalogue what it would ask fontconfig on the
// desktop: the face of a family nearest a weight, or any face that has a
// character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_LibraryRec_;

namespace velmora {

struct WebFontMatch {
  std::string file;
  int index = 0;
  bool fakeBold = false;    // the nearest face is much lighter than asked for
  bool fakeItalic = false;  // italic asked for, the face is upright
};

class WebFontCatalogue {
 public:
  // Reads the name and weight of every face of every file in `directory`.
  WebFontCatalogue(FT_LibraryRec_* library, const std::string& directory);
  ~WebFontCatalogue();

  bool empty() const { return faces_.empty(); }
  // The face of `family` (any family when null) nearest `weight` that has
  // `codePoint` (0: any face); false when there is none.
  bool Match(const char* family, int weight, bool italic, uint32_t codePoint, WebFontMatch& out) const;

 private:
  struct Face;
  std::vector<Face> faces_;
  FT_LibraryRec_* library_ = nullptr;
};

}  // namespace velmora
