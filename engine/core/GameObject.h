// GameObject: a scene object with a transform, components, name, tag, layer and active flag. The
// hierarchy is also ownership: a scene owns its root objects and every object owns its children.
// Objects outside any scene (inside a template) never get hooks.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class Transform;

class GameObject final : public Object {
public:
    using ThisType = GameObject;
    static constexpr std::string_view kTypeName = "GameObject";

    /// A new active object at the root of the active scene, or under parent.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// A new object that belongs to no scene (for templates and tools). Its hooks never run.
    static std::unique_ptr<GameObject> CreateDetached(std::string name = "GameObject");

    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    /// Physics layer number, 0 to 31.
    int Layer() const { return m_layer; }
    void SetLayer(int layer);
    /// Counts the layer changes of every object so far: a system polling layers can skip the poll
    /// while it stays the same.
    static uint64_t LayerChangeCount() { return s_layerChanges; }

    bool ActiveSelf() const { return m_activeSelf; }
    /// Active and every ancestor active, in a scene.
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Runs OnEnable/OnDisable (and first-time Awake) of the affected components at once.
    void SetActive(bool active);

    /// The scene the object lives in; null inside a template.
    Scene* GetScene() const { return m_scene; }
    Transform& GetTransform() const { return *m_transform; }
    GameObject* Parent() const { return m_parent; }
    size_t ChildCount() const { return m_children.size(); }
    GameObject* ChildAt(size_t index) const { return m_children[index].get(); }
    /// Makes room for `extra` more children than it has, for objects that will move under it in
    /// play (runners onto a track): moving them then allocates nothing.
    void ReserveChildren(size_t extra) { m_children.reserve(m_children.size() + extra); }

    /// Appends a detached object as the last child of this object, which must itself be outside any
    /// scene (building templates). Returns the child.
    GameObject* AdoptChild(std::unique_ptr<GameObject> child);

    /// Adds a component; Awake and OnEnable run at once if the object is active.
    template <class T> T* AddComponent() {
        static_assert(std::is_same_v<typename T::ThisType, T>,
                      "Add ENGINE_COMPONENT(Type, Base) to the component class before adding it.");
        return static_cast<T*>(AddComponent(TypeInfoOf<T>()));
    }
    /// By type info (content). Null, with an error logged, for abstract types.
    Component* AddComponent(const TypeInfo& type);

    size_t ComponentCount() const { return m_components.size(); }
    Component* ComponentAt(size_t index) const { return m_components[index].get(); }

    /// First component of type T or implementing interface T (the transform included).
    template <class T> T* GetComponent() const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T> bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    /// Appends every matching component of this object.
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : m_components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
    }
    /// This object first, then descendants depth-first in child order; inactive ones only if asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy && m_scene) {
            return nullptr;
        }
        if (T* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : m_children) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    /// Appends matches of this object and its descendants, depth-first in child order.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy && m_scene) {
            return;
        }
        GetComponents(out);
        for (const auto& child : m_children) {
            child->GetComponentsInChildren(out, includeInactive);
        }
    }
    /// This object, then its ancestors from the nearest up.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->m_parent) {
            if (includeInactive || o->m_activeInHierarchy || !o->m_scene) {
                if (T* t = o->GetComponent<T>()) {
                    return t;
                }
            }
        }
        return nullptr;
    }

    /// First active object with that name in the loaded scenes (hierarchy order), or null.
    static GameObject* Find(std::string_view name);
    /// First active object with that tag in the loaded scenes (hierarchy order), or null.
    static GameObject* FindWithTag(std::string_view tag);
    static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);
    /// Every component of type T in the loaded scenes, in hierarchy order.
    template <class T> static void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false);
    template <class T> static T* FindObjectOfType(bool includeInactive = false) {
        std::vector<T*> found;
        FindObjectsOfType(found, includeInactive);
        return found.empty() ? nullptr : found.front();
    }

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Behaviour;
    friend class ObjectCopier;
    friend void DontDestroyOnLoad(GameObject*);

    explicit GameObject(std::string name);
    /// Puts a detached object under parent (or at the root of the active scene); no hooks run yet.
    static GameObject* Place(std::unique_ptr<GameObject> owned, Transform* parent);
    static void ForEachRootInLoadedScenes(void (*fn)(GameObject&, void*), void* context);

    /// Moves this object (and subtree) under newParent, or to the root of scene; no hooks run.
    void Reattach(GameObject* newParent, Scene* scene, int siblingIndex);
    std::unique_ptr<GameObject> DetachFromOwner();
    void SetSceneRecursive(Scene* scene);
    /// Brings activeInHierarchy up to date for the subtree, running hooks for what changed (the
    /// whole subtree takes its new state before the first hook runs).
    void RefreshActiveInHierarchy();
    bool ShouldBeActiveInHierarchy() const;

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    static inline uint64_t s_layerChanges = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    Scene* m_scene = nullptr;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components; ///< the transform is always first
    Transform* m_transform = nullptr;
};

template <class T> T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

template <class T> void GameObject::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) {
    struct Context {
        std::vector<T*>* out;
        bool includeInactive;
    } context{&out, includeInactive};
    ForEachRootInLoadedScenes(
        [](GameObject& root, void* ctx) {
            auto* c = static_cast<Context*>(ctx);
            root.GetComponentsInChildren(*c->out, c->includeInactive);
        },
        &context);
}

} // namespace engine
