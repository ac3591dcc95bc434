// Object: the base of scene objects and components, and Ref<T>, the weak reference every object
// keeps to another. A Ref reads as null once its target has been destroyed (at the end of the
// frame in which Destroy was called), so nothing ever holds a dangling pointer across frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class TypeInfo;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// Unique among live objects; reused only after the object is gone (with a new generation).
    uint32_t InstanceSlot() const { return m_slot; }
    uint32_t InstanceGeneration() const { return m_generation; }
    /// True from Destroy() until the object is really removed at the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }

protected:
    Object();

private:
    friend class ObjectRegistry;
    friend class Engine;
    friend class GameObject;
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
    bool m_destroyPending = false;
};

/// Slot table of live objects with generation counters (as Box2D's and Jolt's body ids).
class ObjectRegistry {
public:
    static Object* Resolve(uint32_t slot, uint32_t generation) {
        if (slot >= s_slots.size()) {
            return nullptr;
        }
        const Slot& s = s_slots[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    static size_t LiveCount() { return s_liveCount; }

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
    };
    static void Add(Object* object);
    static void Remove(Object* object);
    static std::vector<Slot> s_slots;
    static uint32_t s_freeHead;
    static size_t s_liveCount;
};

/// Weak reference to an object, a component, or a component seen through one of its interfaces.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }

    Ref& operator=(T* target) {
        Reset(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }

    /// The target, or null if there is none or it has been destroyed.
    T* Get() const { return ObjectRegistry::Resolve(m_slot, m_generation) ? m_ptr : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// The target as an engine object (the component behind an interface), or null.
    Object* GetObject() const { return ObjectRegistry::Resolve(m_slot, m_generation); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    void Reset(T* target) {
        m_ptr = target;
        if (!target) {
            m_slot = 0;
            m_generation = 0;
            return;
        }
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = target;
        } else {
            // An interface: the complete object is a component.
            object = dynamic_cast<const Object*>(target);
        }
        m_slot = object ? object->InstanceSlot() : 0;
        m_generation = object ? object->InstanceGeneration() : 0;
        if (!object) {
            m_ptr = nullptr;
        }
    }

    T* m_ptr = nullptr;
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

} // namespace engine
