#include "engine/render/UiDrawListRenderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Workers.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextureAtlas.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextHash.h"
#include "engine/text/TextShaper.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIDrawListBuilder.h"
#include "engine/ui/VectorIcon.h"
#include "engine/ui/VectorIconRasterizer.h"

namespace velmora {

namespace {

// Icons are rasterised at twice their natural size, which covers the
// canvas scales of phones and desktop windows, and never above this side.
constexpr float kIconScale = 2;
constexpr int kIconMaxSide = 512;
constexpr int kIconPageSize = 1024;

// The size an icon is rasterised at in the atlas.
void IconPixelSize(const VectorIcon& icon, int& w, int& h) {
  float scale = kIconScale;
  int side = std::max(icon.width, icon.height);
  if (side * scale > kIconMaxSide) scale = float(kIconMaxSide) / float(std::max(side, 1));
  w = std::clamp(int(std::lround(float(icon.width) * scale)), 1, kIconPageSize - 2);
  h = std::clamp(int(std::lround(float(icon.height) * scale)), 1, kIconPageSize - 2);
}

// Icons rasterised on worker threads from start-up on. The first frame
// gives every one its place in the atlas, in their order, and waits only
// for those it shows; the rest go in as they are made.
struct Prerendered {
  // The atlas with the icons' places, laid out on the starting thread; the
  // first frame's renderer takes it over. Its pages' memory (several
  // megabytes to clear) is the workers' first job, or whoever needs a
  // page first (EnsurePages).
  TextureAtlas atlas{kIconPageSize, true};
  std::vector<const AtlasEntry*> places;  // per icon, null if it does not fit
  std::vector<Texture2D*> pages;          // the atlas's, which stay put when it moves
  const AtlasEntry* solid = nullptr;      // the white block, filled with the pages
  std::atomic<int> pagesState{0};         // 0 empty, 1 being sized, 2 sized
  std::vector<const VectorIcon*> icons;
  std::vector<uint64_t> ids;
  std::vector<std::vector<uint8_t>> pixels;
  std::unique_ptr<std::atomic<int>[]> state;  // per icon: 0 waiting, 1 being made, 2 made
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable made;
  std::vector<std::thread> workers;

  void Start(size_t count) {
    pixels.resize(count);
    state = std::make_unique<std::atomic<int>[]>(count);
    for (size_t i = 0; i < count; ++i) state[i] = 0;
  }
  // Makes icon i unless someone else has it; false if someone does.
  bool TryMake(size_t i) {
    int expected = 0;
    if (!state[i].compare_exchange_strong(expected, 1)) return false;
    int w, h;
    IconPixelSize(*icons[i], w, h);
    VectorIconRasterizer::Rasterize(*icons[i], w, h, pixels[i]);
    {
      std::lock_guard<std::mutex> lock(mutex);
      state[i] = 2;
    }
    made.notify_all();
    return true;
  }
  bool Made(size_t i) const { return state[i].load() == 2; }
  // Icon i made, here if nobody has started it.
  void Ensure(size_t i) {
    if (TryMake(i)) return;
    std::unique_lock<std::mutex> lock(mutex);
    made.wait(lock, [&] { return Made(i); });
  }
  // Sizes the pages unless someone else has them; false if someone does.
  bool TrySizePages() {
    int expected = 0;
    if (!pagesState.compare_exchange_strong(expected, 1)) return false;
    for (Texture2D* p : pages) p->Resize(kIconPageSize, kIconPageSize, TextureFormat::RGBA32);
    if (solid) TextureAtlas::FillPage(*pages[size_t(solid->pageIndex)], *solid, std::vector<uint8_t>(4 * 4 * 4, 255));
    {
      std::lock_guard<std::mutex> lock(mutex);
      pagesState = 2;
    }
    made.notify_all();
    return true;
  }
  void EnsurePages() {
    if (pagesState.load() == 2 || TrySizePages()) return;
    std::unique_lock<std::mutex> lock(mutex);
    made.wait(lock, [&] { return pagesState.load() == 2; });
  }
  void Work() {
    TrySizePages();
    for (size_t i; !stop && (i = next.fetch_add(1)) < icons.size();) TryMake(i);
  }
  void Wait() {
    for (std::thread& t : workers) t.join();
    workers.clear();
  }
  ~Prerendered() {
    // Closing while icons are still being made: each worker stops after
    // the icon it is on. The pages are sized in any case, for the atlas
    // that outlives this.
    stop = true;
    Wait();
    EnsurePages();
  }
};

// A white block on the first page that plain quads draw from, so that
// they join the icons' batches.
const AtlasEntry* AddSolidBlock(TextureAtlas& atlas) {
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  return atlas.Add("", 4, 4, white) ? atlas.Find("") : nullptr;
}

std::unique_ptr<Prerendered>& PendingIcons() {
  static std::unique_ptr<Prerendered> p;
  return p;
}
// Glyph sizes are kept in quarter pixels from 1 to 160 pixels; larger text
// scales the 160-pixel glyphs up.
constexpr int kMinQuarterPixels = 4;
constexpr int kMaxQuarterPixels = 640;
// Shaped lines not shown for this many frames are dropped.
constexpr uint32_t kLineLifetime = 120;
constexpr size_t kMaxLines = 4096;
// A gradient is drawn as horizontal bands about this many pixels high.
constexpr float kGradientBand = 3;
constexpr int kMaxGradientBands = 16;

// Moves cut, the number of bytes of t to keep, back over one blank at its end, and returns false
// when there is none. The ideographic space is three bytes in UTF-8, so a letter followed by one
// goes from cut 4 to cut 1. The caller loops to remove several.
bool IsTrailingSpace(std::string_view t, size_t& cut) {
  if (cut > 0 && (t[cut - 1] == ' ' || t[cut - 1] == '\t')) {
    --cut;
    return true;
  }
  if (cut >= 3 && t.substr(cut - 3, 3) == "\xE3\x80\x80") {  // ideographic space
    cut -= 3;
    return true;
  }
  return false;
}

}  // namespace

struct UiDrawListRenderer::Impl {
  struct CachedLine {
    ShapedLine shaped;
    // Zero marks a line that has not been shaped yet. BeginFrame raises frame before anything is
    // shaped, so a shaped line holds at least 1.
    uint32_t lastFrame = 0;
  };
  // A glyph ready to draw: its quad in screen pixels and where the gradient
  // stands at its top and bottom (0 at the line's top, 1 at its bottom).
  struct PlacedGlyph {
    Vector2 corners[4];  // bottom-left, bottom-right, top-right, top-left
    Vector2 uvMin, uvMax;
    Color color;
    int page = 0;
    float gradientTop = 0, gradientBottom = 0;
  };
  // A slice of placed. A run that was not placed, for want of fonts, keeps count 0 and draws
  // nothing.
  struct TextRange {
    uint32_t first = 0, count = 0;
  };

  UIDrawList list;
  GlyphAtlas glyphs;
  TextureAtlas icons{kIconPageSize};
  std::unordered_map<uint64_t, const AtlasEntry*> iconById;
  // Icons placed in the atlas whose pixels are still on the way: their
  // index in `filling` by id, and whether each is in.
  std::unique_ptr<Prerendered> filling;
  std::unordered_map<uint64_t, size_t> unfilled;
  std::vector<const AtlasEntry*> fillingEntries;
  std::vector<uint8_t> iconPixels;
  std::unordered_map<uint64_t, CachedLine> lines;
  uint32_t frame = 0;
  size_t shaped = 0;
  GlyphBitmap bitmap;
  // The line being worked on: PlaceText fills it and Shape reads it. Its indices match the line's
  // segments in the draw list.
  std::vector<ShapeSegment> segments;
  std::vector<PlacedGlyph> placed;
  std::vector<TextRange> ranges;  // per text run of the list
  // Whether a clip rectangle of ours is on the batch's stack; there is at most one at a time.
  bool clipPushed = false;
  UIRect clip;
  bool iconsPrepared = false;

  const AtlasEntry* solidIcon = nullptr;

  Impl() {
    lines.reserve(256);
    iconById.reserve(256);
    solidIcon = AddSolidBlock(icons);
  }

  const AtlasEntry* IconEntry(const VectorIcon* icon) {
    auto it = iconById.find(icon->InstanceId());
    if (it != iconById.end()) {
      if (!unfilled.empty()) {
        // Shown before its pixels came: made now (or waited for).
        auto u = unfilled.find(icon->InstanceId());
        if (u != unfilled.end()) {
          filling->Ensure(u->second);
          FillIcon(u->second);
        }
      }
      return it->second;
    }
    int w, h;
    IconPixelSize(*icon, w, h);
    VectorIconRasterizer::Rasterize(*icon, w, h, iconPixels);
    return AddIcon(icon, w, h, iconPixels);
  }

  const AtlasEntry* AddIcon(const VectorIcon* icon, int w, int h, const std::vector<uint8_t>& pixels) {
    std::string name = std::to_string(icon->InstanceId());
    const AtlasEntry* e = icons.Add(name, w, h, pixels) ? icons.Find(name) : nullptr;
    if (!e) LogWarningOnce("interface: icon " + icon->name() + " could not be put in the atlas");
    iconById.emplace(icon->InstanceId(), e);
    return e;
  }

  // Gives every icon made ahead its place, in their order; the pixels
  // follow as they come (FillMade) or when one is first shown.
  void PlaceIcons(std::unique_ptr<Prerendered> pending) {
    filling = std::move(pending);
    fillingEntries.assign(filling->icons.size(), nullptr);
    // Nothing drawn from the atlas yet: the one laid out ahead takes its place.
    const bool adopt = iconById.empty();
    if (adopt) {
      icons = std::move(filling->atlas);
      solidIcon = icons.Find("");
    }
    for (size_t i = 0; i < filling->icons.size(); ++i) {
      const VectorIcon* icon = filling->icons[i];
      const uint64_t id = filling->ids[i];
      if (ObjectRegistry::ResolveInstanceId(id) != icon || iconById.count(id)) continue;
      int w, h;
      IconPixelSize(*icon, w, h);
      const AtlasEntry* e = adopt ? filling->places[i] : icons.Reserve(std::to_string(id), w, h);
      if (!e) LogWarningOnce("interface: icon " + icon->name() + " could not be put in the atlas");
      iconById.emplace(id, e);
      if (!e) continue;
      fillingEntries[i] = e;
      unfilled.emplace(id, i);
    }
  }
  void FillIcon(size_t i) {
    filling->EnsurePages();
    if (!icons.Fill(*fillingEntries[i], filling->pixels[i]))
      LogWarningOnce("interface: icon " + filling->icons[i]->name() + " could not be put in the atlas");
    filling->pixels[i] = {};
    unfilled.erase(filling->ids[i]);
    if (unfilled.empty()) DoneFilling();
  }
  // Puts in what the workers have made since the last frame, a few
  // milliseconds' worth a frame.
  void FillMade() {
    if (!filling) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    for (size_t i = 0; i < fillingEntries.size() && filling; ++i)
      if (fillingEntries[i] && unfilled.count(filling->ids[i]) && filling->Made(i)) {
        FillIcon(i);
        if (std::chrono::steady_clock::now() >= until) return;
      }
    if (filling && unfilled.empty()) DoneFilling();
  }
  void DoneFilling() {
    filling.reset();  // the workers are through: nothing is left to take
    fillingEntries.clear();
  }
  void FillAll() {
    while (!unfilled.empty()) {
      size_t i = unfilled.begin()->second;
      filling->Ensure(i);
      FillIcon(i);
    }
    DoneFilling();
  }

  // Starts a frame and drops old lines. The sweep runs every 60 frames and wants more than 120
  // frames of absence, so a line goes between 121 and 180 frames after it was last shown.
  void BeginFrame() {
    ++frame;
    glyphs.BeginFrame();
    if (lines.size() > kMaxLines) {
      lines.clear();
    } else if (frame % 60 == 0) {
      for (auto it = lines.begin(); it != lines.end();)
        it = frame - it->second.lastFrame > kLineLifetime ? lines.erase(it) : std::next(it);
    }
  }

  // Finds a glyph bitmap or makes it. Size and sideways shift both come in quarter pixels:
  // quarterPixels 50 with subpixel 2 asks for a 12.5-pixel glyph moved right by half a pixel.
  const GlyphSlot& Glyph(FontLibrary& fonts, int face, uint32_t glyph, int quarterPixels, int subpixel) {
    uint64_t key = GlyphAtlas::Key(face, glyph, quarterPixels, subpixel);
    if (const GlyphSlot* s = glyphs.Find(key)) return *s;
    // A glyph that cannot be rasterised is added as an empty bitmap under the same key, so later
    // lookups can find it instead of trying again.
    if (!fonts.Rasterize(face, glyph, float(quarterPixels) * 0.25f, float(subpixel) * 0.25f, bitmap))
      bitmap.width = bitmap.height = 0;
    return glyphs.Add(key, bitmap.width, bitmap.height, bitmap.left, bitmap.top, bitmap.coverage.data());
  }

  // Returns the shaped form of the current segments, shaping only on a miss. The key covers font,
  // direction, style and text but neither size nor colour: advances and offsets are per unit of
  // size, and PlaceText multiplies them, so one shaping serves the same words at several sizes.
  const ShapedLine& Shape(TextShaper& shaper, int entry, TextDirection base) {
    TextHash h;
    h.Add(uint32_t(entry));
    h.Add(uint32_t(base));
    for (const ShapeSegment& s : segments) {
      h.Add(uint32_t((s.bold ? 1 : 0) | (s.italic ? 2 : 0)));
      h.Add(s.text);
    }
    CachedLine& c = lines[h.value()];
    // A zero here means that the lookup above has just created the entry.
    if (c.lastFrame == 0) {
      shaper.ShapeLine(entry, segments.data(), segments.size(), base, c.shaped);
      ++shaped;
    }
    c.lastFrame = frame;
    return c.shaped;
  }

  // Shapes and places every glyph of one text run.
  void PlaceText(const UIDrawList& l, const UITextRun& run, FontLibrary& fonts, TextShaper& shaper) {
    // The base direction is settled once for the whole run, from the first segment in any line
    // that has a strong one. A line of digits alone thus follows its neighbours, and a run with no
    // strong direction stays left to right.
    int entry = fonts.Find(l.Font(run));
    TextDirection base = TextDirection::LeftToRight;
    bool found = false;
    for (uint32_t li = 0; li < run.lineCount && !found; ++li) {
      const UITextLine& line = l.lines[run.firstLine + li];
      for (uint32_t k = 0; k < line.segmentCount && !found; ++k)
        found = TextShaper::StrongDirection(l.Text(l.segments[line.firstSegment + k]), base);
    }
    const float ascent = fonts.Metrics(entry).ascent;
    // Unit vectors along the text and upwards from its baseline, with y pointing up: rotation 0
    // gives (1, 0) and (0, 1).
    const Vector2 axis{std::cos(run.rotation), std::sin(run.rotation)};
    const Vector2 up{-axis.y, axis.x};
    const bool upright = std::fabs(run.rotation) < 1e-4f;
    const float inv = 1.0f / float(glyphs.pageSize());

    for (uint32_t li = 0; li < run.lineCount; ++li) {
      const UITextLine& line = l.lines[run.firstLine + li];
      const UITextSegment* segs = &l.segments[line.firstSegment];
      segments.clear();
      float maxSize = 0;
      for (uint32_t k = 0; k < line.segmentCount; ++k) {
        segments.push_back({l.Text(segs[k]), segs[k].bold, segs[k].italic});
        maxSize = std::max(maxSize, segs[k].size);
      }
      // Spaces that end a line take no room in its width; left in, they
      // would open a gap at the start of a right-to-left line.
      for (size_t k = segments.size(); k-- > 0;) {
        std::string_view t = segments[k].text;
        size_t cut = t.size();
        while (IsTrailingSpace(t, cut)) {
        }
        segments[k].text = t.substr(0, cut);
        // Stop at the last segment that still has text. Blank segments after it are emptied but
        // kept in the list, because a shaped glyph refers to its segment by index.
        if (cut > 0) break;
      }
      const ShapedLine& shapedLine = Shape(shaper, entry, base);
      if (shapedLine.glyphs.empty()) continue;

      float natural = 0;
      for (const ShapedGlyph& g : shapedLine.glyphs) natural += g.advance * segs[g.segment].size;
      // Layout measured with the same fonts, so the two agree but for
      // kerning across words; a text scaled wider than tall is stretched.
      float stretch = line.width > 0 && natural > 0 ? line.width / natural : 1;
      // A width of 102 against a natural 100 gives 1.02, which is taken as 1 so that the line can
      // still use the sharp path below; 1.10 is kept and stretches the glyphs.
      if (std::fabs(stretch - 1) < 0.03f) stretch = 1;
      stretch = std::clamp(stretch, 0.25f, 4.0f);

      // Height of the line's top above the baseline, set by its largest segment. The gradient
      // positions below are measured down from here.
      const float lineTop = ascent * maxSize;
      const float lineHeight = std::max(line.height, 1.0f);
      float pen = 0;
      for (const ShapedGlyph& g : shapedLine.glyphs) {
        const UITextSegment& seg = segs[g.segment];
        float size = seg.size;
        float gx = pen + g.xOffset * size * stretch, gy = g.yOffset * size;
        pen += g.advance * size * stretch;
        if (size <= 0) continue;
        // A size of 13.3 becomes 53 quarters, a 13.25-pixel bitmap with scale 1.004, which is near
        // enough to count as exact. A size of 200 is held at 640 quarters and drawn with scale
        // 1.25.
        int quarters = std::clamp(int(std::lround(size * 4)), kMinQuarterPixels, kMaxQuarterPixels);
        float scale = size / (float(quarters) * 0.25f);
        bool exact = upright && stretch == 1 && std::fabs(scale - 1) < 0.01f;

        PlacedGlyph p;
        if (exact) {
          // On the pixel grid: the bitmap's texels land on pixels, the
          // pen's fraction chooses one of four sub-pixel renderings.
          float px = line.origin.x + gx;
          float ix = std::floor(px);
          // For px 10.3 the bin is 1, the rendering shifted by a quarter. For 10.9 it comes to 4,
          // a whole pixel, so the glyph moves to 11 with bin 0.
          int bin = int((px - ix) * 4 + 0.5f);
          if (bin == 4) {
            ix += 1;
            bin = 0;
          }
          const GlyphSlot& s = Glyph(fonts, g.face, g.glyph, quarters, bin);
          if (s.page < 0) continue;
          // The baseline is rounded to a whole pixel before the bitmap's own offset is added, so
          // the glyphs of a line do not jitter up and down against each other.
          float x0 = ix + float(s.left), top = std::round(line.origin.y + gy) + float(s.top);
          float x1 = x0 + float(s.width), bottom = top - float(s.height);
          p.corners[0] = {x0, bottom};
          p.corners[1] = {x1, bottom};
          p.corners[2] = {x1, top};
          p.corners[3] = {x0, top};
          p.gradientTop = (lineTop - (top - line.origin.y)) / lineHeight;
          p.gradientBottom = (lineTop - (bottom - line.origin.y)) / lineHeight;
          p.page = s.page;
          p.uvMin = {float(s.x) * inv, float(s.y) * inv};
          p.uvMax = {float(s.x + s.width) * inv, float(s.y + s.height) * inv};
        } else {
          // No sub-pixel variants here: the quad is scaled or turned anyway, so its position
          // carries the fraction and one bitmap per size is enough.
          const GlyphSlot& s = Glyph(fonts, g.face, g.glyph, quarters, 0);
          if (s.page < 0) continue;
          // Scale takes the bitmap to the wanted size both ways, stretch widens it only along the
          // line. The pen offset gx already contains the stretch.
          float u0 = gx + float(s.left) * scale * stretch, u1 = u0 + float(s.width) * scale * stretch;
          float v1 = gy + float(s.top) * scale, v0 = v1 - float(s.height) * scale;
          p.corners[0] = line.origin + axis * u0 + up * v0;
          p.corners[1] = line.origin + axis * u1 + up * v0;
          p.corners[2] = line.origin + axis * u1 + up * v1;
          p.corners[3] = line.origin + axis * u0 + up * v1;
          p.gradientTop = (lineTop - v1) / lineHeight;
          p.gradientBottom = (lineTop - v0) / lineHeight;
          p.page = s.page;
          p.uvMin = {float(s.x) * inv, float(s.y) * inv};
          p.uvMax = {float(s.x + s.width) * inv, float(s.y + s.height) * inv};
        }
        p.color = seg.color;
        placed.push_back(p);
      }
    }
  }

  // Makes the batch's clip match the next item. An unchanged clip is left alone, and a different
  // one replaces ours instead of nesting inside it.
  void SetClip(SpriteBatch& batch, bool clipped, const UIRect& r) {
    if (!clipped && !clipPushed) return;
    if (clipped && clipPushed && r == clip) return;
    if (clipPushed) batch.PopClipRect();
    clipPushed = clipped;
    clip = r;
    if (clipped) {
      // Rounded outwards so that partly covered pixels stay visible: an x range of 10.4 to 20.2
      // becomes 10 to 21.
      int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
      int x1 = int(std::ceil(r.xMax())), y1 = int(std::ceil(r.yMax()));
      batch.PushClipRect(x0, y0, x1 - x0, y1 - y0);
    }
  }

  void EmitQuad(const UIQuad& q, SpriteBatch& batch) {
    UiFreeQuad f;
    for (int i = 0; i < 4; ++i) f.corners[i] = q.corners[i];
    f.uvMin = q.uvMin;
    f.uvMax = q.uvMax;
    f.color = q.color;
    if (q.icon) {
      // Only a lookup, since the first pass has already been over each icon; adding one now could
      // change a page that earlier quads already name.
      auto it = iconById.find(q.icon->InstanceId());
      const AtlasEntry* e = it == iconById.end() ? nullptr : it->second;
      if (!e) return;
      f.texture = UiTexture::Of(*e->page);
      // The quad's coordinates are relative to the icon. With the entry at u 0.25 and width 0.1, a
      // quad u of 0.5 becomes 0.30 on the page.
      f.uvMin = {e->uv.x + q.uvMin.x * e->uv.width, e->uv.y + q.uvMin.y * e->uv.height};
      f.uvMax = {e->uv.x + q.uvMax.x * e->uv.width, e->uv.y + q.uvMax.y * e->uv.height};
    } else if (q.texture) {
      const Texture& t = *q.texture;
      // A picture still loading (an avatar) shows nothing rather than black.
      if (t.width() <= 0 || t.height() <= 0) return;
      f.texture = {t.InstanceId(), t.version(), t.width(), t.height(), t.pixels().data(), false};
    } else if (!batch.commands().empty() && batch.commands().back().texture) {
      // A plain colour joins the batch before it when that batch's page has
      // a solid block to draw it from (glyph pages, the first icon page).
      const UiTexture& last = batch.commands().back().texture;
      if (glyphs.IsPage(last.id)) {
        f.texture = last;
        // Both corners are the same point, so the whole quad samples the solid block and shows its
        // own colour.
        f.uvMin = f.uvMax = glyphs.SolidUv();
      } else if (solidIcon && last.id == solidIcon->page->InstanceId()) {
        f.texture = last;
        f.uvMin =
            f.uvMax = {solidIcon->uv.x + solidIcon->uv.width * 0.5f, solidIcon->uv.y + solidIcon->uv.height * 0.5f};
      }
    }
    f.radial = q.radial.active;
    f.fillAmount = q.radial.amount;
    f.fillOrigin = q.radial.origin;
    f.fillClockwise = q.radial.clockwise;
    batch.DrawFreeQuad(f);
  }

  void EmitText(const UITextRun& run, const TextRange& range, SpriteBatch& batch) {
    for (uint32_t i = range.first; i < range.first + range.count; ++i) {
      const PlacedGlyph& p = placed[i];
      UiFreeQuad f;
      f.texture = UiTexture::Of(glyphs.page(p.page));
      if (!run.gradient) {
        for (int k = 0; k < 4; ++k) f.corners[k] = p.corners[k];
        f.uvMin = p.uvMin;
        f.uvMax = p.uvMax;
        f.color = p.color;
        batch.DrawFreeQuad(f);
        continue;
      }
      // The batcher colours a quad evenly, so the fade is cut into bands.
      float height = (p.corners[3] - p.corners[0]).Magnitude();
      // A glyph 20 pixels high gets 7 bands. One of 60 would need 20, is held at 16, and its bands
      // grow to 3.75 pixels.
      int bands = std::clamp(int(std::ceil(height / kGradientBand)), 1, kMaxGradientBands);
      for (int b = 0; b < bands; ++b) {
        float t0 = float(b) / float(bands), t1 = float(b + 1) / float(bands);  // from the glyph's top
        // Corners 3 and 2 are the band's upper edge and 0 and 1 its lower one. Each lower edge is
        // the next band's upper edge, so the bands leave no gap.
        f.corners[3] = Vector2::Lerp(p.corners[3], p.corners[0], t0);
        f.corners[2] = Vector2::Lerp(p.corners[2], p.corners[1], t0);
        f.corners[0] = Vector2::Lerp(p.corners[3], p.corners[0], t1);
        f.corners[1] = Vector2::Lerp(p.corners[2], p.corners[1], t1);
        f.uvMin = {p.uvMin.x, Mathf::Lerp(p.uvMin.y, p.uvMax.y, t0)};
        f.uvMax = {p.uvMax.x, Mathf::Lerp(p.uvMin.y, p.uvMax.y, t1)};
        // Taken at the band's middle, and clamped because a glyph may reach above or below its
        // line.
        float g = Mathf::Clamp01(Mathf::Lerp(p.gradientTop, p.gradientBottom, (t0 + t1) * 0.5f));
        f.color = Color::Lerp(p.color, run.gradientEndColor, g);
        // The end colour's alpha multiplies the text's own: with both at 0.5 the fade ends at
        // 0.25.
        f.color.a = p.color.a * Mathf::Lerp(1.0f, run.gradientEndColor.a, g);
        batch.DrawFreeQuad(f);
      }
    }
  }

  void Draw(const UIDrawList& l, SpriteBatch& batch) {
    BeginFrame();
    FontLibrary* fonts = TextSystem::Fonts();
    TextShaper* shaper = TextSystem::Shaper();
    if (!fonts && !l.texts.empty()) LogWarningOnce("interface: texts are not drawn: no fonts (TextSystem::Init)");

    // First everything that may add to an atlas, then the quads, so that a
    // frame's quads all name the final version of each page.
    placed.clear();
    ranges.assign(l.texts.size(), TextRange{});
    for (const UIDrawItem& item : l.items) {
      if (item.kind == UIDrawKind::Quad) {
        if (const VectorIcon* icon = l.quads[item.index].icon) IconEntry(icon);
      } else if (fonts && shaper) {
        TextRange& r = ranges[item.index];
        r.first = uint32_t(placed.size());
        PlaceText(l, l.texts[item.index], *fonts, *shaper);
        r.count = uint32_t(placed.size()) - r.first;
      }
    }
    glyphs.ApplyChanges();

    clipPushed = false;
    for (const UIDrawItem& item : l.items) {
      if (item.kind == UIDrawKind::Quad) {
        const UIQuad& q = l.quads[item.index];
        SetClip(batch, q.clipped, q.clip);
        EmitQuad(q, batch);
      } else {
        const UITextRun& run = l.texts[item.index];
        SetClip(batch, run.clipped, run.clip);
        EmitText(run, ranges[item.index], batch);
      }
    }
    // Takes off the last clip, so the batch's clip stack is left as the caller had it.
    SetClip(batch, false, {});
  }
};

UiDrawListRenderer::UiDrawListRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
UiDrawListRenderer::~UiDrawListRenderer() = default;

void UiDrawListRenderer::DrawInterface(SpriteBatch& batch) {
  // The first frame comes after start-up has loaded the icons: rasterise
  // them all at once instead of a few in each of the first frames.
  // The first frame places the icons; their pixels go in from the next
  // one on, except those it shows.
  if (!impl_->iconsPrepared) PlaceIcons();
  else impl_->FillMade();
  UIDrawListBuilder::Build(impl_->list);
  impl_->Draw(impl_->list, batch);
}

void UiDrawListRenderer::Draw(const UIDrawList& list, SpriteBatch& batch) { impl_->Draw(list, batch); }

void UiDrawListRenderer::PrerenderIcons() {
  auto& pending = PendingIcons();
  if (pending) return;
  pending = std::make_unique<Prerendered>();
  for (const std::string& name : Assets::Names<VectorIcon>())
    if (const VectorIcon* icon = Assets::Find<VectorIcon>(name)) {
      pending->icons.push_back(icon);
      pending->ids.push_back(icon->InstanceId());
    }
  pending->solid = pending->atlas.Reserve("", 4, 4);  // as AddSolidBlock places it
  for (size_t i = 0; i < pending->icons.size(); ++i) {
    int w, h;
    IconPixelSize(*pending->icons[i], w, h);
    pending->places.push_back(pending->atlas.Reserve(std::to_string(pending->ids[i]), w, h));
  }
  for (int i = 0; i < pending->atlas.pageCount(); ++i) pending->pages.push_back(&pending->atlas.page(i));
  pending->Start(pending->icons.size());
#ifdef __EMSCRIPTEN__
  // No worker threads in the browser: the icons are made here, before the first frame.
  pending->Work();
#else
  for (int i = 0, n = StartupWorkerCount(); i < n; ++i)
    pending->workers.emplace_back([p = pending.get()] {
      // The first frame waits for none of them: they leave the cores to
      // the game's start and the window.
      LowerThisThreadsPriority();
      p->Work();
    });
#endif
}

void UiDrawListRenderer::PlaceIcons() {
  impl_->iconsPrepared = true;
  if (auto& pending = PendingIcons()) impl_->PlaceIcons(std::move(pending));
  // Icons not made ahead are made now.
  for (const std::string& name : Assets::Names<VectorIcon>())
    if (const VectorIcon* icon = Assets::Find<VectorIcon>(name))
      if (!impl_->iconById.count(icon->InstanceId())) impl_->IconEntry(icon);
}

void UiDrawListRenderer::PrepareIcons() {
  PlaceIcons();
  impl_->FillAll();
}

const GlyphAtlas& UiDrawListRenderer::glyphs() const { return impl_->glyphs; }
const TextureAtlas& UiDrawListRenderer::icons() const { return impl_->icons; }
size_t UiDrawListRenderer::cachedLines() const { return impl_->lines.size(); }
size_t UiDrawListRenderer::shapedLines() const { return impl_->shaped; }

}  // namespace velmora
