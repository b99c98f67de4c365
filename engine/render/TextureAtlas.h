// Many small RGBA pictures (the interface's icons, rasterised at start-up)
// packed onto a few large pages, so the interface draws from one texture
// and batches its quads. Shelf packing: pictures go left to right on a
// shelf as tall as the tallest so far, shelves stack downwards, a new page
// opens when one is full. Each picture gets a border of its own edge
// pixels so that filtering never picks up a neighbour.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture2D.h"

namespace velmora {

struct AtlasEntry {
  int pageIndex = 0;
  int x = 0, y = 0, width = 0, height = 0;  // pixels on the page, from its top-left
  UiRect uv;                                // for UiQuad::uv
  const Texture2D* page = nullptr;          // UiTexture::Of(*page) for UiQuad::texture
};

class TextureAtlas {
 public:
  // With emptyPages each page is made 0 x 0, and whoever owns the atlas
  // sizes it (Texture2D::Resize to pageSize, RGBA) before the first Fill:
  // the places can then be laid out on one thread and the page memory
  // cleared on another.
  explicit TextureAtlas(int pageSize = 1024, bool emptyPages = false)
      : pageSize_(pageSize), emptyPages_(emptyPages) {}

  // Copies width x height RGBA pixels (rows top first) in. False when the
  // picture is larger than a page or the pixel count does not match.
  bool Add(std::string name, int width, int height, const std::vector<uint8_t>& rgba);
  // Add in two halves: the place first (null when larger than a page), the
  // pixels later (false if the page is not sized yet or the pixel count
  // does not match). Until filled the place is transparent. Places are handed
  // out in the order asked for, so the pages come out the same whatever
  // order the pictures are filled in.
  const AtlasEntry* Reserve(std::string name, int width, int height);
  bool Fill(const AtlasEntry& entry, const std::vector<uint8_t>& rgba);
  // Fill on a page held apart from its atlas (the atlas may have moved;
  // the pages and entries stay where they are).
  static bool FillPage(Texture2D& page, const AtlasEntry& entry, const std::vector<uint8_t>& rgba);
  // Null when no picture has that name.
  const AtlasEntry* Find(std::string_view name) const;

  int pageCount() const { return int(pages_.size()); }
  const Texture2D& page(int i) const { return *pages_[size_t(i)]; }
  Texture2D& page(int i) { return *pages_[size_t(i)]; }
  int pageSize() const { return pageSize_; }

 private:
  static constexpr int kBorder = 1;
  std::unique_ptr<Texture2D> NewPage() const;
  struct Cursor {
    int x = 0, y = 0, shelfHeight = 0;
  };
  int pageSize_;
  bool emptyPages_ = false;
  std::vector<std::unique_ptr<Texture2D>> pages_;
  std::vector<Cursor> cursors_;
  std::map<std::string, AtlasEntry, std::less<>> entries_;
};

}  // namespace velmora
