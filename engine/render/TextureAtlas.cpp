/*
 * Packs pictures into square pages, side by side on shelves that stack down each page. Reserve
 * picks the place and records the entry; Fill and FillPage later copy the pixels in, and Add does
 * both at once. Each picture is surrounded by kBorder pixels that repeat its edge, which the
 * entry's position and texture coordinates leave out.
 */
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <cstring>

namespace velmora {

std::unique_ptr<Texture2D> TextureAtlas::NewPage() const {
  return emptyPages_ ? std::make_unique<Texture2D>(0, 0) : std::make_unique<Texture2D>(pageSize_, pageSize_);
}

bool TextureAtlas::Add(std::string name, int width, int height, const std::vector<uint8_t>& rgba) {
  // Checked before Reserve, so a buffer of the wrong size takes no room. Negative sizes count as 0
  // here and Reserve then refuses them.
  if (rgba.size() != size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4) return false;
  const AtlasEntry* e = Reserve(std::move(name), width, height);
  return e && Fill(*e, rgba);
}

const AtlasEntry* TextureAtlas::Reserve(std::string name, int width, int height) {
  int w = width + 2 * kBorder, h = height + 2 * kBorder;
  if (width <= 0 || height <= 0 || w > pageSize_ || h > pageSize_) return nullptr;

  // Find room: the current shelf of the last page, a new shelf below, or a new page.
  if (pages_.empty()) {
    pages_.push_back(NewPage());
    cursors_.emplace_back();
  }
  Cursor* c = &cursors_.back();
  // With pages of 256 and a border of 2, pictures 100 wide take 104 each: two end at 208, and the
  // third would reach 312, so it starts a new shelf below the tallest picture of this one.
  if (c->x + w > pageSize_) {
    c->y += c->shelfHeight;
    c->x = 0;
    c->shelfHeight = 0;
  }
  // Only the last page is ever tried; space left on earlier pages is not used again.
  if (c->y + h > pageSize_) {
    pages_.push_back(NewPage());
    cursors_.emplace_back();
    c = &cursors_.back();
  }
  Texture2D& page = *pages_.back();
  int ox = c->x + kBorder, oy = c->y + kBorder;
  c->x += w;
  c->shelfHeight = std::max(c->shelfHeight, h);

  AtlasEntry e;
  e.pageIndex = int(pages_.size()) - 1;
  e.x = ox;
  e.y = oy;
  e.width = width;
  e.height = height;
  float inv = 1.0f / float(pageSize_);
  e.uv = {float(ox) * inv, float(oy) * inv, float(width) * inv, float(height) * inv};
  e.page = &page;
  // A name reserved before has its entry overwritten with the new place.
  AtlasEntry& placed = entries_[std::move(name)];
  placed = e;
  return &placed;
}

bool TextureAtlas::Fill(const AtlasEntry& e, const std::vector<uint8_t>& rgba) {
  if (e.pageIndex < 0 || e.pageIndex >= int(pages_.size())) return false;
  return FillPage(*pages_[size_t(e.pageIndex)], e, rgba);
}

bool TextureAtlas::FillPage(Texture2D& page, const AtlasEntry& e, const std::vector<uint8_t>& rgba) {
  const int width = e.width, height = e.height;
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
  // Also refuses a page without storage, such as the 0 x 0 ones NewPage makes when emptyPages_ is
  // set.
  if (page.format() != TextureFormat::RGBA32 || e.x < kBorder || e.y < kBorder ||
      e.x + width + kBorder > page.width() || e.y + height + kBorder > page.height())
    return false;
  const size_t stride = size_t(page.width());
  // The picture with its edge pixels repeated into the border: each row
  // whole, then its two end pixels outwards.
  for (int y = -kBorder; y < height + kBorder; ++y) {
    // Clamping makes the rows above the picture read its first row and those below its last, so
    // the corners of the border are filled too.
    const uint8_t* from = &rgba[size_t(std::clamp(y, 0, height - 1)) * size_t(width) * 4];
    uint8_t* row = &page.pixels[(size_t(e.y + y) * stride + size_t(e.x)) * 4];
    std::memcpy(row, from, size_t(width) * 4);
    for (int b = 1; b <= kBorder; ++b) {
      std::memcpy(row - size_t(b) * 4, from, 4);
      std::memcpy(row + (size_t(width) + size_t(b) - 1) * 4, from + (size_t(width) - 1) * 4, 4);
    }
  }
  // Moves the page's version on, which tells the renderer to upload it again.
  page.Apply();
  return true;
}

const AtlasEntry* TextureAtlas::Find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace velmora
