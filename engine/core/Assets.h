// Named assets: clips, sprites, fonts, materials, meshes, animation
// controllers. They are made at start-up (from content descriptions), live
// for the whole run and are referred to by Ref like scene objects. Content
// names them as {"asset": "Name"} in a field of the asset's type.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace velmora {

class Assets {
 public:
  // Takes ownership. A second asset of the same type and name replaces the
  // first (its references then read as none).
  template <class T>
  static T* Add(std::string name, std::unique_ptr<T> asset) {
    T* raw = asset.get();
    Table()[{std::type_index(typeid(T)), std::move(name)}] = std::unique_ptr<Object>(asset.release());
    return raw;
  }
  template <class T>
  static T* Find(std::string_view name) {
    auto& t = Table();
    auto it = t.find(Key{std::type_index(typeid(T)), std::string(name)});
    return it == t.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table())
      if (k.first == std::type_index(typeid(T))) out.push_back(k.second);
    return out;
  }
  static void Clear() { Table().clear(); }

 private:
  using Key = std::pair<std::type_index, std::string>;
  static std::map<Key, std::unique_ptr<Object>>& Table() {
    static std::map<Key, std::unique_ptr<Object>> t;
    return t;
  }
};

}  // namespace velmora
