/*
 * Keeps one process-wide table from colour name to value.
 */
#include "engine/render/ColorPalette.h"

#include <map>

namespace velmora {

namespace {
std::map<std::string, Color, std::less<>>& Table() {
  // Built on first use, so static initialisers can call in; std::less<> lets Find search by
  // string_view without building a string.
  static std::map<std::string, Color, std::less<>> t;
  return t;
}
}  // namespace

void ColorPalette::Set(std::string name, Color color) { Table()[std::move(name)] = color; }

bool ColorPalette::Find(std::string_view name, Color& out) {
  auto it = Table().find(name);
  if (it == Table().end()) return false;
  out = it->second;
  return true;
}

void ColorPalette::Clear() { Table().clear(); }

}  // namespace velmora
