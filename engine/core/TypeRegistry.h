// The reflection registry: for every component class its name, a factory,
// the fields that content files may set by name, and the methods that
// delayed calls, messages and buttons address by name.
//
// A class registers itself with a Reflect function:
//
//   static void Reflect(TypeBuilder<LoadController>& t) {
//     t.Field<&LoadController::nameSceneLoad>("nameSceneLoad");
//     t.Method<&LoadController::CallRun>("CallRun");
//   }
//   TypeRegistry::Register<LoadController>("LoadController");
//
// Registration is explicit (one list per library) rather than by static
// initialisers, which the linker drops from static libraries.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/FieldTraits.h"
#include "engine/core/MessageArg.h"

namespace velmora {

class Component;

struct FieldInfo {
  std::string name;
  // Reads the field from content into the component; false after an error
  // has been reported to the reader.
  bool (*parse)(Component* c, const ContentReader& r) = nullptr;
  // Copies the field from one component to another of the same class,
  // pointing references into the copied tree at the copies.
  void (*copy)(const Component* src, Component* dst, CloneMap& map) = nullptr;
};

struct MethodInfo {
  std::string name;
  void (*call)(Component* c, const MessageArg& arg) = nullptr;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  Component* (*create)() = nullptr;  // none for abstract bases
  uint32_t callbacks = 0;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  // Looks in this class, then its bases.
  const FieldInfo* FindField(std::string_view n) const;
  const MethodInfo* FindMethod(std::string_view n) const;
  bool IsA(const TypeInfo* other) const;

  // What a component of exactly this type is as each C++ class it was
  // looked up as (GetComponent<T> and friends): the pointer adjustment, or
  // not one. Filled on the first lookup, so later lookups need no runtime
  // type check. Main thread only, as components are.
  static constexpr int32_t kCastUnknown = INT32_MIN, kCastNone = INT32_MIN + 1;
  int32_t CachedCast(int query) const {
    return size_t(query) < casts_.size() ? casts_[size_t(query)] : kCastUnknown;
  }
  int32_t StoreCast(int query, int32_t result) const;
  // Makes the lookup table now, for a type whose first components are made
  // in play.
  void PrepareCasts() const;

 private:
  mutable std::vector<int32_t> casts_;
};

// A small number per C++ class that components are looked up as.
int NextCastQuery();
template <class T>
int CastQueryOf() {
  static const int id = NextCastQuery();
  return id;
}

template <class T>
struct TypeSlot {
  static inline TypeInfo* info = nullptr;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <auto Member>
  TypeBuilder& Field(std::string name) {
    using V = std::remove_reference_t<decltype(std::declval<T&>().*Member)>;
    FieldInfo f;
    f.name = std::move(name);
    f.parse = [](Component* c, const ContentReader& r) {
      return FieldTraits<V>::Parse(r, static_cast<T*>(c)->*Member);
    };
    f.copy = [](const Component* s, Component* d, CloneMap& m) {
      FieldTraits<V>::Copy(static_cast<const T*>(s)->*Member, static_cast<T*>(d)->*Member, m);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <auto Fn>
  TypeBuilder& Method(std::string name) {
    MethodInfo m;
    m.name = std::move(name);
    m.call = [](Component* c, const MessageArg& a) { Invoke(static_cast<T*>(c), Fn, a); };
    info_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  template <class C>
  static void Invoke(T* t, void (C::*m)(), const MessageArg&) { (t->*m)(); }
  template <class C>
  static void Invoke(T* t, void (C::*m)(int), const MessageArg& a) { (t->*m)(a.i); }
  template <class C>
  static void Invoke(T* t, void (C::*m)(float), const MessageArg& a) { (t->*m)(a.f); }
  template <class C>
  static void Invoke(T* t, void (C::*m)(bool), const MessageArg& a) { (t->*m)(a.b); }
  template <class C>
  static void Invoke(T* t, void (C::*m)(const std::string&), const MessageArg& a) { (t->*m)(a.s); }
  template <class C>
  static void Invoke(T* t, void (C::*m)(std::string), const MessageArg& a) { (t->*m)(a.s); }
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  // Registers T under name. T may declare `static void Reflect(TypeBuilder<T>&)`;
  // Base, when given, must be registered first.
  template <class T, class Base = void>
  static TypeInfo& Register(std::string name);
  static const TypeInfo* Find(std::string_view name);
  template <class T>
  static const TypeInfo* Of() {
    return TypeSlot<T>::info;
  }
  static const std::vector<std::unique_ptr<TypeInfo>>& All() { return types_; }

 private:
  static TypeInfo& Add(std::string name);
  static std::vector<std::unique_ptr<TypeInfo>> types_;
};

template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) { T::Reflect(b); };

template <class T>
uint32_t CallbackMaskFor();

template <class T, class Base>
TypeInfo& TypeRegistry::Register(std::string name) {
  if (TypeSlot<T>::info) return *TypeSlot<T>::info;
  TypeInfo& info = Add(std::move(name));
  TypeSlot<T>::info = &info;
  if constexpr (!std::is_void_v<Base>) info.base = TypeSlot<Base>::info;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = []() -> Component* { return new T(); };
  info.callbacks = CallbackMaskFor<T>();
  if constexpr (HasReflect<T>) {
    TypeBuilder<T> b(info);
    T::Reflect(b);
  }
  return info;
}

}  // namespace velmora
