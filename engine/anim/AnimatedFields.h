// The float fields of components that clips may animate by name.
//
// The reflection registry knows how to read a field from content, not how
// to set it from a number at run time, so animatable fields are listed
// here, next to the registration of their class:
//
//   AnimatedFields::Add<&Image::fillAmount>("fillAmount");
//
// A property track names the component's registered class and the field;
// a field added for a base class serves every class derived from it.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace velmora {

class Component;
struct TypeInfo;

class AnimatedFields {
 public:
  using Setter = void (*)(Component* c, float value);

  template <auto Member>
  static void Add(std::string field) {
    AddEntry(&TypeSlot<ClassOf<decltype(Member)>>::info, std::move(field),
             [](Component* c, float v) { static_cast<ClassOf<decltype(Member)>*>(c)->*Member = v; });
  }
  // The setter of that field on the class or its bases; null when none.
  static Setter Find(const TypeInfo* type, std::string_view field);
  static void ClearForTests();

 private:
  template <class M>
  struct MemberClass;
  template <class C>
  struct MemberClass<float C::*> {
    using type = C;
  };
  template <class M>
  using ClassOf = typename MemberClass<M>::type;

  static void AddEntry(TypeInfo* const* type, std::string field, Setter set);
};

}  // namespace velmora
