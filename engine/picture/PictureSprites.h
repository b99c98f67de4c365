// Sprites made from pictures while the game runs: avatars of the rankings
// and of the rivals, the rival's live view. Each entry owns its texture and
// its sprite, and entries are kept in one table under a key (an avatar's
// link, "LiveView"), so showing the same picture again - a ranking table is
// rebuilt on every visit - reuses its entry instead of piling up new ones.
// The table holds at most Capacity() entries; past that the entry used
// longest ago goes, and references to its sprite then read as none (an
// image shows nothing rather than a freed picture).
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Object.h"
#include "engine/picture/Picture.h"
#include "engine/ui/Sprite.h"

namespace velmora {

class PictureSprites {
 public:
  // The sprite of `key` covering the whole picture. An existing entry keeps
  // its sprite and texture, so images already showing it show the new
  // pixels. None for an empty picture (and the entry is left as it was).
  static Ref<Sprite> Put(const std::string& key, Picture picture);
  // None when there is no entry (or it was dropped).
  static Ref<Sprite> Find(const std::string& key);
  static void Release(const std::string& key);
  // Frees every entry (shutdown, tests).
  static void Clear();
  static size_t Count();
  static size_t Capacity();
  // Drops the oldest entries at once when lowering it.
  static void SetCapacity(size_t capacity);
};

}  // namespace velmora
