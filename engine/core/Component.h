// Component: the base of everything attached to a scene object. The engine calls its hooks at
// fixed moments of the frame (see Engine.h for the order). All hooks are empty by default; the
// engine only visits the per-frame hooks (Update, FixedUpdate, LateUpdate) that a class overrides.
#pragma once

#include "engine/core/Reflection.h"

#include <string_view>

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    using ThisType = Component;
    static constexpr std::string_view kTypeName = "Component";

    ~Component() override;

    GameObject& GetGameObject() const { return *m_gameObject; }
    Transform& GetTransform() const;
    /// The registered type of this component (its most derived class).
    const TypeInfo& GetType() const { return *m_type; }

    template <class T> T* GetComponent() const;
    bool CompareTag(std::string_view tag) const;
    /// True while the object is active in the hierarchy and, for a Behaviour, the component is enabled.
    bool IsActiveAndEnabled() const;
    /// The enabled flag of a Behaviour; always true for plain components.
    virtual bool IsEnabledFlag() const { return true; }

    // Hooks. Awake: once, when the object is first active (at creation for active objects).
    // Start: once, before the first FixedUpdate and Update. OnDestroy: only after Awake.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    friend class Behaviour;

    GameObject* m_gameObject = nullptr;
    const TypeInfo* m_type = nullptr;
    bool m_awoken = false;
    bool m_enabledState = false; ///< OnEnable ran and OnDisable has not run since
    bool m_started = false;
    int32_t m_startQueueIndex = -1;
    int32_t m_hookIndex[3] = {-1, -1, -1};
};

template <class T> constexpr uint32_t HookMaskOf() {
    uint32_t mask = 0;
    // &T::Update names the nearest declaration: Component's own when T does not override it.
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) {
        mask |= kHookUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) {
        mask |= kHookFixedUpdate;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) {
        mask |= kHookLateUpdate;
    }
    return mask;
}

} // namespace engine
