// Base of everything that lives in a scene (objects and their components)
// and the generation-checked references the game holds to them.
//
// Game code never keeps raw pointers to scene things across frames: a
// destroyed object must read as none, and a raw pointer would dangle. A
// Ref<T> is a slot index plus the generation the slot had when the
// reference was made; destroying the object bumps the generation, so every
// old reference then resolves to nullptr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t SlotIndex() const { return slot_; }
  uint32_t Generation() const { return generation_; }
  // Unique per live object, stable for its lifetime (the slot and its generation).
  uint64_t InstanceId() const { return (uint64_t(generation_) << 32) | slot_; }
  bool IsDestroyRequested() const { return destroyRequested_; }

 private:
  friend class ObjectRegistry;
  friend class Engine;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  bool destroyRequested_ = false;
};

// The slot table behind Ref<T>. Slot 0 is never used, so a zeroed Ref is none.
class ObjectRegistry {
 public:
  static Object* Resolve(uint32_t slot, uint32_t generation) {
    if (slot == 0 || slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.generation == generation ? s.object : nullptr;
  }
  static Object* ResolveInstanceId(uint64_t id) {
    return Resolve(uint32_t(id & 0xffffffffu), uint32_t(id >> 32));
  }
  static size_t LiveCount() { return live_; }
  // Gives a live object a new generation of its slot: every reference made
  // to it so far reads as none, as if it had been destroyed and made again.
  static void Renew(Object* o);
  // Every object that exists now, in slot order.
  template <class F>
  static void ForEach(F&& f) {
    for (const Slot& s : slots_)
      if (s.object) f(s.object);
  }

 private:
  friend class Object;
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static void Add(Object* o);
  static void Remove(Object* o);
  static std::vector<Slot> slots_;
  static std::vector<uint32_t> free_;
  static size_t live_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit, as references are made from pointers everywhere
    if (p) {
      slot_ = p->SlotIndex();
      generation_ = p->Generation();
    }
  }
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}

  T* Get() const { return static_cast<T*>(ObjectRegistry::Resolve(slot_, generation_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Same target, or both none (a dead reference equals none, as it reads as none).
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

  uint32_t Slot() const { return slot_; }
  uint32_t Gen() const { return generation_; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace velmora
