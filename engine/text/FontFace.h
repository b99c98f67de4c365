// One face of a font file, opened twice: HarfBuzz shapes with it (advances
// unhinted, so they scale exactly with the size and layout measured in
// canvas units matches what is drawn in pixels) and FreeType rasterises its
// outlines. A face may be asked to fake a weight or a slant its file does
// not have (a bold or italic that fontconfig could not find), which it does
// on the outline before rasterising.
//
// Private to the text library: only its .cpp files include this header, and
// it names the FreeType and HarfBuzz types by declaration only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/text/GlyphBitmap.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace velmora {

struct FaceMetrics {
  // In em, positive up: ascender above the baseline, descender below it
  // (negative), and the extra gap the font asks between lines.
  float ascender = 0.95f;
  float descender = -0.25f;
  float lineGap = 0;
};

class FontFace {
 public:
  // Null with a reason when the file cannot be read or holds no scalable face.
  static std::unique_ptr<FontFace> Open(FT_LibraryRec_* library, const std::string& file, int index, bool fakeBold,
                                        bool fakeItalic, std::string& error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& file() const { return file_; }
  int index() const { return index_; }
  bool fakeBold() const { return fakeBold_; }
  bool fakeItalic() const { return fakeItalic_; }
  hb_font_t* hbFont() const { return hb_; }
  int unitsPerEm() const { return upem_; }
  const FaceMetrics& metrics() const { return metrics_; }
  // Extra advance of every spacing glyph when the weight is faked, em.
  float fakeBoldAdvance() const { return fakeBold_ ? kFakeBoldStrength : 0; }

  bool HasCharacter(uint32_t codePoint) const;
  // Coverage of one glyph at `pixelSize` with the pen moved right by
  // `penOffset` pixels (0 to 1, for sub-pixel placement). False when the
  // glyph cannot be loaded; a blank glyph (a space) is true with no pixels.
  bool Rasterize(uint32_t glyph, float pixelSize, float penOffset, GlyphBitmap& out);

 private:
  static constexpr float kFakeBoldStrength = 1.0f / 24;
  FontFace() = default;
  std::string file_;
  int index_ = 0;
  bool fakeBold_ = false, fakeItalic_ = false;
  FT_FaceRec_* ft_ = nullptr;
  hb_font_t* hb_ = nullptr;
  int upem_ = 1000;
  FaceMetrics metrics_;
  float sizeSet_ = -1;
};

}  // namespace velmora
