/*
 * Ties slot ownership to object lifetime: constructing an Object claims a slot, destroying it
 * gives the slot back. The most recently freed slot is reused first, with the generation Remove
 * has already raised, so it differs from the last occupant's.
 */
#include "engine/core/Object.h"

namespace velmora {

std::vector<ObjectRegistry::Slot> ObjectRegistry::slots_(1);
std::vector<uint32_t> ObjectRegistry::free_;
size_t ObjectRegistry::live_ = 0;

Object::Object() { ObjectRegistry::Add(this); }
Object::~Object() { ObjectRegistry::Remove(this); }

void ObjectRegistry::Add(Object* o) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = uint32_t(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = o;
  o->slot_ = index;
  o->generation_ = slots_[index].generation;
  ++live_;
}

void ObjectRegistry::Renew(Object* o) {
  Slot& s = slots_[o->slot_];
  // 0 is skipped on wrap-around: 0xffffffff is followed by 1.
  if (++s.generation == 0) s.generation = 1;
  o->generation_ = s.generation;
}

void ObjectRegistry::Remove(Object* o) {
  Slot& s = slots_[o->slot_];
  s.object = nullptr;
  // Generation 0 is never handed out, so a zeroed Ref never matches.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(o->slot_);
  --live_;
}

}  // namespace velmora
