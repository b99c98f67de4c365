/*
 * Keeps the list of registered types and answers lookups by name or ancestry. Each TypeInfo sits
 * behind its own unique_ptr, so pointers held in TypeSlot and base survive growth of the list.
 * Member lookups climb the base chain, so a derived class's entry hides a base's of the same name.
 */
#include "engine/core/TypeRegistry.h"

namespace velmora {

std::vector<std::unique_ptr<TypeInfo>> TypeRegistry::types_;

TypeInfo& TypeRegistry::Add(std::string name) {
  types_.push_back(std::make_unique<TypeInfo>());
  types_.back()->name = std::move(name);
  return *types_.back();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const MethodInfo& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

namespace {
int next_cast_query = 0;
}  // namespace

void TypeInfo::PrepareCasts() const {
  // Room for every class looked up so far and a few more, so that one
  // growth covers the type's first lookups instead of one per class.
  size_t want = size_t(next_cast_query) + 32;
  // Only ever grows, so stored results keep their index; with 5 numbers handed out, an empty table
  // gets 37 unknown entries.
  if (casts_.size() < want) casts_.resize(want, kCastUnknown);
}

int32_t TypeInfo::StoreCast(int query, int32_t result) const {
  if (size_t(query) >= casts_.size()) {
    PrepareCasts();
    // Needed only for a number at least 32 past those handed out.
    if (size_t(query) >= casts_.size()) casts_.resize(size_t(query) + 1, kCastUnknown);
  }
  casts_[size_t(query)] = result;
  return result;
}

int NextCastQuery() { return next_cast_query++; }

}  // namespace velmora
