/*
 * Keeps the slot table that lets weak references detect dead targets. Object's constructor claims
 * a slot and its destructor releases it; freed slots form a linked list through nextFree, with 0
 * as its end.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace engine {

std::vector<ObjectRegistry::Slot> ObjectRegistry::s_slots(1); // slot 0 is never used: it means "none"
uint32_t ObjectRegistry::s_freeHead = 0;
size_t ObjectRegistry::s_liveCount = 0;

void ObjectRegistry::Add(Object* object) {
    uint32_t slot;
    if (s_freeHead != 0) {
        slot = s_freeHead;
        s_freeHead = s_slots[slot].nextFree;
    } else {
        slot = static_cast<uint32_t>(s_slots.size());
        s_slots.emplace_back();
    }
    Slot& s = s_slots[slot];
    s.object = object;
    s.nextFree = 0;
    object->m_slot = slot;
    object->m_generation = s.generation;
    ++s_liveCount;
}

void ObjectRegistry::Remove(Object* object) {
    Slot& s = s_slots[object->m_slot];
    assert(s.object == object && "Object removed twice from the registry");
    s.object = nullptr;
    // Outdates references to the old object: one holding generation 1 no longer resolves once the
    // slot reaches 2, even after reuse.
    ++s.generation;
    s.nextFree = s_freeHead;
    s_freeHead = object->m_slot;
    --s_liveCount;
}

Object::Object() {
    ObjectRegistry::Add(this);
}

Object::~Object() {
    ObjectRegistry::Remove(this);
}

} // namespace engine
