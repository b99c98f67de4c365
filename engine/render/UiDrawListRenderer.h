// Draws the interface: turns the frame's UIDrawList into the batcher's
// quads, in the list's order, so each item covers the ones before it.
//
// - Quads: textures as they are, vector icons from an atlas they are
//   rasterised into (all those loaded at start-up when the first frame is
//   drawn, any later one on first sight), radial fills, clip rectangles.
// - Texts: each line shaped with its segments (cached while the line is
//   shown), glyphs from a glyph atlas, coloured per segment, faded towards
//   the gradient colour down each line, turned with the text.
//
// Texts need the fonts of TextSystem; without them only quads are drawn.
// RenderSystem calls DrawInterface each frame it draws; the caches make a
// steady interface cost no allocation and no shaping.
#pragma once

#include <cstddef>
#include <memory>

namespace velmora {

class SpriteBatch;
class GlyphAtlas;
class TextureAtlas;
struct UIDrawList;

class UiDrawListRenderer {
 public:
  UiDrawListRenderer();
  ~UiDrawListRenderer();
  UiDrawListRenderer(const UiDrawListRenderer&) = delete;
  UiDrawListRenderer& operator=(const UiDrawListRenderer&) = delete;

  // Lays out and lists the active canvases and adds them to `batch`.
  void DrawInterface(SpriteBatch& batch);
  // Adds a list built by the caller.
  void Draw(const UIDrawList& list, SpriteBatch& batch);
  // Rasterises every vector icon asset into the icon atlas now.
  void PrepareIcons();
  // Starts rasterising every icon loaded so far on worker threads. The
  // first frame places them all in the atlas, in their order, and waits
  // only for the ones it shows; the others go in as they are made, each
  // at the latest when first shown. Call once the icons are loaded and
  // before the first frame.
  static void PrerenderIcons();

  const GlyphAtlas& glyphs() const;
  const TextureAtlas& icons() const;
  // Lines kept shaped (for tests of the cache).
  size_t cachedLines() const;
  size_t shapedLines() const;  // shapings done so far

 private:
  void PlaceIcons();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
