/*
 * Packs glyph bitmaps left to right on shelves, opening a page when the current one has no height
 * left. Add writes pixels and marks the page dirty, ApplyChanges publishes the dirty pages, and
 * BeginFrame empties everything if the last frames overran the budget. Slots obtained from Find or
 * Add stay valid until that reset.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace velmora {

GlyphAtlas::GlyphAtlas(int pageSize, int maxPages) : pageSize_(pageSize), maxPages_(std::max(1, maxPages)) {
  slots_.reserve(1024);
}

const GlyphSlot* GlyphAtlas::Find(uint64_t key) const {
  auto it = slots_.find(key);
  return it == slots_.end() ? nullptr : &it->second;
}

void GlyphAtlas::NewPage() {
  if (fillPage_ + 1 < int(pages_.size())) {
    ++fillPage_;  // a page emptied by a reset
    StartPage(*pages_[size_t(fillPage_)]);
    return;
  }
  // The page is still created past the budget, so quads already made this frame keep their pixels;
  // only the flag is raised for BeginFrame.
  if (int(pages_.size()) >= maxPages_) overBudget_ = true;
  auto p = std::make_unique<Texture2D>(pageSize_, pageSize_);
  // White everywhere: the glyph's coverage is the alpha, its colour the quad's.
  for (size_t i = 0; i < p->pixels.size(); i += 4) p->pixels[i] = p->pixels[i + 1] = p->pixels[i + 2] = 255;
  pages_.push_back(std::move(p));
  dirty_.push_back(true);
  fillPage_ = int(pages_.size()) - 1;
  StartPage(*pages_.back());
}

void GlyphAtlas::StartPage(Texture2D& page) {
  for (int y = 0; y < kSolidSize; ++y)
    for (int x = 0; x < kSolidSize; ++x) page.pixels[(size_t(y) * size_t(pageSize_) + size_t(x)) * 4 + 3] = 255;
  // The first shelf begins beside the solid block, at x = 5.
  cursorX_ = kSolidSize + kPadding;
  cursorY_ = 0;
  shelfHeight_ = kSolidSize + kPadding;
}

const GlyphSlot& GlyphAtlas::Add(uint64_t key, int width, int height, int left, int top, const uint8_t* coverage) {
  GlyphSlot s;
  s.left = left;
  s.top = top;
  int w = width + kPadding, h = height + kPadding;
  // Blank and oversized glyphs keep page -1 but are still stored, so later lookups find them.
  if (width > 0 && height > 0 && w <= pageSize_ && h <= pageSize_) {
    if (fillPage_ < 0) NewPage();
    // On a 1024 page with the cursor at 1010, a 20-wide glyph needs 21 and 1031 overflows, so it
    // starts the next shelf.
    if (cursorX_ + w > pageSize_) {
      cursorX_ = 0;
      cursorY_ += shelfHeight_;
      shelfHeight_ = 0;
    }
    if (cursorY_ + h > pageSize_) NewPage();
    s.page = fillPage_;
    s.x = cursorX_;
    s.y = cursorY_;
    s.width = width;
    s.height = height;
    Texture2D& page = *pages_[size_t(fillPage_)];
    for (int y = 0; y < height; ++y) {
      uint8_t* row = &page.pixels[(size_t(s.y + y) * size_t(pageSize_) + size_t(s.x)) * 4];
      const uint8_t* src = coverage + size_t(y) * size_t(width);
      for (int x = 0; x < width; ++x) row[x * 4 + 3] = src[x];
    }
    dirty_[size_t(fillPage_)] = true;
    cursorX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
  }
  return slots_.insert_or_assign(key, s).first->second;
}

void GlyphAtlas::ApplyChanges() {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (dirty_[i]) {
      pages_[i]->Apply();
      dirty_[i] = false;
    }
}

void GlyphAtlas::BeginFrame() {
  if (!overBudget_) return;
  // Start again on the first pages; the quads of the last frame are drawn.
  overBudget_ = false;
  ++resets_;
  slots_.clear();
  // The flag is raised only once the budget is already filled, so this drops surplus pages and
  // never adds null ones.
  pages_.resize(size_t(maxPages_));
  dirty_.resize(size_t(maxPages_));
  for (size_t i = 0; i < pages_.size(); ++i) {
    std::vector<uint8_t>& px = pages_[i]->pixels;
    // Only alpha is cleared; the colour channels must stay white.
    for (size_t k = 3; k < px.size(); k += 4) px[k] = 0;
    StartPage(*pages_[i]);
    dirty_[i] = true;
  }
  fillPage_ = 0;
  StartPage(*pages_[0]);
}

}  // namespace velmora
