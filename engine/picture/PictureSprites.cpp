#include "engine/picture/PictureSprites.h"

#include <memory>
#include <unordered_map>

#include "engine/ui/Texture.h"

namespace velmora {

namespace {

// Three ranking tables of 30 rows, the rivals and the live view fit with
// room to spare; each entry is at most 128 × 128 pixels for an avatar.
constexpr size_t kDefaultCapacity = 256;

struct Entry {
  std::unique_ptr<Texture> texture;
  std::unique_ptr<Sprite> sprite;
  uint64_t lastUse = 0;
};

struct Table {
  std::unordered_map<std::string, Entry> entries;
  size_t capacity = kDefaultCapacity;
  uint64_t clock = 0;
};

// A function-local static: made after the object registry, so destroyed
// before it, and the textures and sprites can still leave their slots.
Table& T() {
  static Table t;
  return t;
}

void DropOldest(Table& t) {
  while (t.entries.size() > t.capacity) {
    auto oldest = t.entries.begin();
    for (auto it = t.entries.begin(); it != t.entries.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    t.entries.erase(oldest);
  }
}

}  // namespace

Ref<Sprite> PictureSprites::Put(const std::string& key, Picture picture) {
  if (picture.empty()) return nullptr;
  Table& t = T();
  Entry& e = t.entries[key];
  if (!e.texture) e.texture = std::make_unique<Texture>(key);
  const int w = picture.width, h = picture.height;
  if (!e.texture->SetPixels(w, h, std::move(picture.rgba))) {
    if (!e.sprite) t.entries.erase(key);
    return nullptr;
  }
  if (!e.sprite) e.sprite = std::make_unique<Sprite>(key);
  e.sprite->texture = e.texture.get();
  e.sprite->rect = UIRect(0, 0, float(w), float(h));
  e.lastUse = ++t.clock;
  Ref<Sprite> result = e.sprite.get();
  DropOldest(t);
  return result;
}

Ref<Sprite> PictureSprites::Find(const std::string& key) {
  Table& t = T();
  auto it = t.entries.find(key);
  if (it == t.entries.end()) return nullptr;
  it->second.lastUse = ++t.clock;
  return it->second.sprite.get();
}

void PictureSprites::Release(const std::string& key) { T().entries.erase(key); }
void PictureSprites::Clear() { T().entries.clear(); }
size_t PictureSprites::Count() { return T().entries.size(); }
size_t PictureSprites::Capacity() { return T().capacity; }

void PictureSprites::SetCapacity(size_t capacity) {
  Table& t = T();
  t.capacity = capacity;
  DropOldest(t);
}

}  // namespace velmora
