// How each kind of component field is read from content and copied when an
// object tree is copied. Readers for the basic kinds live with the content
// loader, so this header stays free of the JSON library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace velmora {

class GameObject;
class Component;
class Transform;
struct LoadContext;

// Sets a reference field once the object it names has been built; false
// (with a message) when the object lacks the wanted component.
using RefAssign = bool (*)(void* refStorage, GameObject* target, std::string& error);
// Sets a reference field to a named asset of the field's type; false when
// there is no such asset.
using AssetAssign = bool (*)(void* refStorage, std::string_view name);

// One value of a content file, with where it came from for error messages.
class ContentReader {
 public:
  ContentReader(const void* json, LoadContext* ctx, std::string path)
      : json_(json), ctx_(ctx), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  LoadContext* context() const { return ctx_; }

  bool IsNull() const;
  bool IsArray() const;
  bool IsObject() const;
  bool Has(const char* key) const;
  ContentReader Member(const char* key) const;  // Has(key) must hold
  // Fails on a key of an object that is not among the given ones.
  bool CheckKeys(const char* const* keys, size_t count) const;
  size_t Size() const;  // of an array
  ContentReader At(size_t i) const;

  bool Read(int& out) const;
  bool Read(float& out) const;
  bool Read(bool& out) const;
  bool Read(std::string& out) const;
  bool Read(Vector2& out) const;
  bool Read(Vector3& out) const;
  bool Read(Color& out) const;
  // An enumeration given by one of its names or by its number.
  bool ReadEnum(int& out, const char* const* names, size_t count) const;
  // A reference: null, {"ref": "path/from/scene/root"}, {"template": "Name"}
  // or {"asset": "Name"}.
  bool ReadRef(void* refStorage, RefAssign assign, AssetAssign assetAssign) const;

  // Reports a content error at this value; always returns false.
  bool Fail(const std::string& message) const;

 private:
  const void* json_;
  LoadContext* ctx_;
  std::string path_;
};

// Copies made by Instantiate: original object → its copy. The pairs are
// added while the copy is built and looked up once every object exists, so
// they live in one sorted list; Instantiate keeps it from one copy to the
// next, so that a copy made in play allocates no map entries.
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) {
    pairs_.push_back({original, copy, uint32_t(pairs_.size())});
    sorted_ = false;
  }
  // The copy of original, or original itself when it is not in the copy.
  // Given the same original twice, the last copy counts.
  Object* Remap(Object* original) const;
  void Clear() {
    pairs_.clear();
    sorted_ = true;
  }

 private:
  struct Pair {
    const Object* original;
    Object* copy;
    uint32_t order;  // of adding
  };
  mutable std::vector<Pair> pairs_;
  mutable bool sorted_ = true;
};

// Names of an enumeration's values, in value order; specialise with
// VELMORA_ENUM_NAMES to let content name enumeration values.
template <class E>
struct EnumNames {
  static constexpr const char* const* names = nullptr;
  static constexpr size_t count = 0;
};

#define VELMORA_ENUM_NAMES(E, ...)                                 \
  template <>                                                      \
  struct EnumNames<E> {                                            \
    static constexpr const char* list[] = {__VA_ARGS__};           \
    static constexpr const char* const* names = list;              \
    static constexpr size_t count = sizeof(list) / sizeof(list[0]); \
  }

template <class V, class Enable = void>
struct FieldTraits {
  static bool Parse(const ContentReader& r, V& out) { return r.Read(out); }
  static void Copy(const V& s, V& d, CloneMap&) { d = s; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Parse(const ContentReader& r, E& out) {
    int v = 0;
    if (!r.ReadEnum(v, EnumNames<E>::names, EnumNames<E>::count)) return false;
    out = static_cast<E>(v);
    return true;
  }
  static void Copy(const E& s, E& d, CloneMap&) { d = s; }
};

template <class T>
struct RefAssigner {
  static bool Assign(void* storage, GameObject* target, std::string& error);
  static bool AssignAsset(void* storage, std::string_view name) {
    T* a = Assets::Find<T>(name);
    *static_cast<Ref<T>*>(storage) = a;
    return a != nullptr;
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static bool Parse(const ContentReader& r, Ref<T>& out) {
    out = nullptr;
    return r.ReadRef(&out, &RefAssigner<T>::Assign, &RefAssigner<T>::AssignAsset);
  }
  static void Copy(const Ref<T>& s, Ref<T>& d, CloneMap& m) {
    d = static_cast<T*>(m.Remap(s.Get()));
  }
};

// Plain records inside component fields (a scene's code list, a body's
// attachment point): specialise RecordFields with the record's fields,
//   template <> struct RecordFields<ListCodeTerrain> {
//     static constexpr auto fields = std::make_tuple(RecordField{"listTerrain", &ListCodeTerrain::listTerrain});
//   };
// and content gives the record as an object keyed by those names.
template <class R, class M>
struct RecordField {
  const char* name;
  M R::*member;
};
template <class R, class M>
RecordField(const char*, M R::*) -> RecordField<R, M>;

template <class R>
struct RecordFields;

template <class R>
concept IsRecord = requires { RecordFields<R>::fields; };

template <class R>
  requires IsRecord<R>
struct FieldTraits<R> {
  static bool Parse(const ContentReader& r, R& out) {
    if (!r.IsObject()) return r.Fail("expected an object");
    constexpr auto& fields = RecordFields<R>::fields;
    const char* names[std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>];
    size_t n = 0;
    std::apply([&](const auto&... f) { ((names[n++] = f.name), ...); }, fields);
    if (!r.CheckKeys(names, n)) return false;
    bool ok = true;
    std::apply(
        [&](const auto&... f) {
          ((ok = ok && (!r.Has(f.name) ||
                        FieldTraits<std::remove_cvref_t<decltype(out.*(f.member))>>::Parse(r.Member(f.name),
                                                                                          out.*(f.member)))),
           ...);
        },
        fields);
    return ok;
  }
  static void Copy(const R& s, R& d, CloneMap& m) {
    std::apply(
        [&](const auto&... f) {
          (FieldTraits<std::remove_cvref_t<decltype(d.*(f.member))>>::Copy(s.*(f.member), d.*(f.member), m), ...);
        },
        RecordFields<R>::fields);
  }
};

template <class V>
struct FieldTraits<std::vector<V>> {
  static bool Parse(const ContentReader& r, std::vector<V>& out) {
    if (r.IsNull()) {
      out.clear();
      return true;
    }
    if (!r.IsArray()) return r.Fail("expected an array");
    // Sized before any element is read: references record where they are
    // stored, so the storage must not move afterwards.
    out.clear();
    out.resize(r.Size());
    for (size_t i = 0; i < out.size(); ++i) {
      if constexpr (std::is_same_v<V, bool>) {
        bool b = false;
        if (!FieldTraits<bool>::Parse(r.At(i), b)) return false;
        out[i] = b;
      } else {
        if (!FieldTraits<V>::Parse(r.At(i), out[i])) return false;
      }
    }
    return true;
  }
  static void Copy(const std::vector<V>& s, std::vector<V>& d, CloneMap& m) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      if constexpr (std::is_same_v<V, bool>) {
        d[i] = s[i];
      } else {
        FieldTraits<V>::Copy(s[i], d[i], m);
      }
    }
  }
};

}  // namespace velmora
