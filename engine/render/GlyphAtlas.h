// Rasterised glyphs kept on RGBA pages (white, coverage in alpha), so that
// text draws through the interface batcher's textured quads and a label is
// one draw call with the panel it sits on when they share a page.
//
// A glyph is keyed by its face, glyph index, size (quarter pixels) and
// sub-pixel offset. Pages are added as they fill; when the page budget is
// used up the whole cache starts again at the next frame (never inside a
// frame, whose quads point at the pages), which a steady interface never
// reaches. Looking up a glyph that is already there allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture2D.h"

namespace velmora {

struct GlyphSlot {
  int page = -1;                            // -1: a blank glyph (nothing to draw)
  int x = 0, y = 0, width = 0, height = 0;  // on the page, from its top-left
  int left = 0, top = 0;                    // of the bitmap, from the pen and baseline
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(int pageSize = 1024, int maxPages = 4);

  static uint64_t Key(int face, uint32_t glyph, int quarterPixels, int subpixel) {
    return (uint64_t(uint16_t(face)) << 48) | (uint64_t(glyph & 0xffffffu) << 24) |
           (uint64_t(quarterPixels & 0x3fffff) << 2) | uint64_t(subpixel & 3);
  }

  const GlyphSlot* Find(uint64_t key) const;
  // Copies a coverage bitmap in (rows top first); a bitmap larger than a
  // page is kept as blank. The pages' versions do not move yet: the caller
  // adds all of a frame's glyphs, then calls ApplyChanges once, so that
  // every quad of the frame names the page version that holds its glyph.
  const GlyphSlot& Add(uint64_t key, int width, int height, int left, int top, const uint8_t* coverage);
  // Marks the pages that changed, so the renderer uploads each once.
  void ApplyChanges();
  // Starts a new frame: empties the cache when the budget was exceeded.
  void BeginFrame();

  // Every page starts with a small opaque block: a plain-coloured quad
  // drawn from it (at these texture coordinates) joins the glyphs' batch.
  Vector2 SolidUv() const {
    return {float(kSolidSize) * 0.5f / float(pageSize_), float(kSolidSize) * 0.5f / float(pageSize_)};
  }
  bool IsPage(uint64_t textureId) const {
    for (const auto& p : pages_)
      if (p->InstanceId() == textureId) return true;
    return false;
  }

  int pageCount() const { return int(pages_.size()); }
  const Texture2D& page(int i) const { return *pages_[size_t(i)]; }
  int pageSize() const { return pageSize_; }
  size_t glyphCount() const { return slots_.size(); }
  // How often the cache started again because it was full.
  int resets() const { return resets_; }

 private:
  static constexpr int kPadding = 1;  // clear pixels between glyphs
  static constexpr int kSolidSize = 4;
  int pageSize_, maxPages_;
  std::vector<std::unique_ptr<Texture2D>> pages_;
  std::vector<bool> dirty_;
  int fillPage_ = -1;  // the page being filled
  int cursorX_ = 0, cursorY_ = 0, shelfHeight_ = 0;
  bool overBudget_ = false;
  int resets_ = 0;
  std::unordered_map<uint64_t, GlyphSlot> slots_;

  void NewPage();
  void StartPage(Texture2D& page);
};

}  // namespace velmora
