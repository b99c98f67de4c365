#include "engine/anim/AnimatedFields.h"

namespace velmora {

namespace {

struct Entry {
  // The class's slot, read when a track is bound: the class may be
  // registered after its fields were added.
  TypeInfo* const* type;
  std::string field;
  AnimatedFields::Setter set;
};

std::vector<Entry>& Table() {
  static std::vector<Entry> t;
  return t;
}

}  // namespace

void AnimatedFields::AddEntry(TypeInfo* const* type, std::string field, Setter set) {
  for (Entry& e : Table())
    if (e.type == type && e.field == field) {
      e.set = set;
      return;
    }
  Table().push_back({type, std::move(field), set});
}

AnimatedFields::Setter AnimatedFields::Find(const TypeInfo* type, std::string_view field) {
  for (const TypeInfo* t = type; t; t = t->base)
    for (const Entry& e : Table())
      if (*e.type == t && e.field == field) return e.set;
  return nullptr;
}

void AnimatedFields::ClearForTests() { Table().clear(); }

}  // namespace velmora
