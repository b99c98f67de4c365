/*
 * Opens one face in both FreeType and HarfBuzz, reads its line metrics in em and turns glyphs into
 * coverage bitmaps. HarfBuzz works in font units, independent of size, while FreeType holds a
 * current pixel size that Rasterize changes when needed. Faked slant and weight are applied to the
 * loaded outline, before it is rendered.
 */
#include "engine/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <cstring>

namespace velmora {

std::unique_ptr<FontFace> FontFace::Open(FT_LibraryRec_* library, const std::string& file, int index, bool fakeBold,
                                         bool fakeItalic, std::string& error) {
  std::unique_ptr<FontFace> f(new FontFace());
  f->file_ = file;
  f->index_ = index;
  f->fakeBold_ = fakeBold;
  f->fakeItalic_ = fakeItalic;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &ft) != 0) {
    error = file + ": FreeType cannot open face " + std::to_string(index);
    return nullptr;
  }
  // Stored before the checks below, so that an early return frees it through the destructor.
  f->ft_ = ft;
  if (!FT_IS_SCALABLE(ft)) {
    // Bitmap-only faces (colour emoji strikes) cannot be drawn at any size.
    error = file + ": not a scalable face";
    return nullptr;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) {
    error = file + ": HarfBuzz cannot read the file";
    return nullptr;
  }
  hb_face_t* face = hb_face_create(blob, unsigned(index));
  // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the face,
  // so our own references can go at once.
  hb_blob_destroy(blob);
  f->upem_ = int(hb_face_get_upem(face));
  if (f->upem_ <= 0) f->upem_ = 1000;
  f->hb_ = hb_font_create(face);
  hb_face_destroy(face);
  // Positions come back in font units; the shaper divides by units per em.
  hb_font_set_scale(f->hb_, f->upem_, f->upem_);

  const float em = 1.0f / float(f->upem_);
  hb_position_t asc = 0, desc = 0, gap = 0;
  // HarfBuzz's values are preferred. FreeType's serve when they are absent, and its gap is what
  // the line height leaves over: height 1200, ascender 900 and descender -250 give 50 units. If
  // neither applies, the defaults of FaceMetrics stay.
  if (hb_ot_metrics_get_position(f->hb_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &asc) &&
      hb_ot_metrics_get_position(f->hb_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &desc)) {
    hb_ot_metrics_get_position(f->hb_, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &gap);
    f->metrics_ = {float(asc) * em, float(desc) * em, float(gap) * em};
  } else if (ft->units_per_EM > 0) {
    float u = 1.0f / float(ft->units_per_EM);
    f->metrics_ = {float(ft->ascender) * u, float(ft->descender) * u,
                   float(ft->height - ft->ascender + ft->descender) * u};
  }
  if (f->metrics_.lineGap < 0) f->metrics_.lineGap = 0;
  return f;
}

FontFace::~FontFace() {
  if (hb_) hb_font_destroy(hb_);
  // Needs the FreeType library still open, so faces must be destroyed before it.
  if (ft_) FT_Done_Face(ft_);
}

bool FontFace::HasCharacter(uint32_t codePoint) const {
  hb_codepoint_t g = 0;
  // Glyph 0 is the font's missing-glyph shape and does not count as coverage.
  return hb_font_get_nominal_glyph(hb_, codePoint, &g) && g != 0;
}

bool FontFace::Rasterize(uint32_t glyph, float pixelSize, float penOffset, GlyphBitmap& out) {
  out.width = out.height = out.left = out.top = 0;
  if (pixelSize <= 0) return false;
  if (sizeSet_ != pixelSize) {
    // Sizes are in 64ths, and at 72 dpi a point is a pixel: 16.5 pixels become 1056. A width of 0
    // means the same as the height.
    if (FT_Set_Char_Size(ft_, 0, FT_F26Dot6(std::lround(pixelSize * 64)), 72, 72) != 0) return false;
    sizeSet_ = pixelSize;
  }
  // Light hinting moves points vertically only, so the horizontal shape and
  // advance stay those the shaper measured.
  if (FT_Load_Glyph(ft_, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_GlyphSlot slot = ft_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (fakeItalic_) {
    // Shifts x by about 0.21 of y: a point 10 pixels above the baseline moves some 2.1 pixels
    // right, and the baseline stays put.
    FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
    FT_Outline_Transform(&slot->outline, &shear);
  }
  if (fakeBold_) {
    // At 24 pixels this is 64, one whole pixel, with half of that vertically. fakeBoldAdvance uses
    // the same constant, so spacing grows with the shape.
    FT_Pos strength = FT_Pos(std::lround(pixelSize * 64 * kFakeBoldStrength));
    FT_Outline_EmboldenXY(&slot->outline, strength, strength / 2);
  }
  if (penOffset != 0) FT_Outline_Translate(&slot->outline, FT_Pos(std::lround(penOffset * 64)), 0);
  // Coverage keeps its earlier contents here, so callers must go by width and height.
  if (slot->outline.n_points == 0) return true;  // a blank glyph
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& b = slot->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  out.width = int(b.width);
  out.height = int(b.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    // Rows are packed top first without padding. With a negative pitch the top row lies last in
    // memory: for 3 rows and pitch -8, row 0 starts at byte 16.
    const unsigned char* row =
        b.pitch >= 0 ? b.buffer + ptrdiff_t(y) * b.pitch : b.buffer + ptrdiff_t(out.height - 1 - y) * -b.pitch;
    if (out.width > 0) std::memcpy(&out.coverage[size_t(y) * size_t(out.width)], row, size_t(out.width));
  }
  return true;
}

}  // namespace velmora
