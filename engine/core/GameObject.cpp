/*
 * Builds, moves, activates and searches the tree of scene objects. An object is owned by its
 * parent's child list, by a scene's root list, or by the caller while detached; the parent and
 * scene pointers are plain back references that must change together with the owner. Creation
 * attaches an object first and activates it afterwards, with activation changes handed to the
 * Engine. Searches go depth first through the active scene, then the DontDestroyOnLoad scene, and
 * leave out inactive subtrees.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

namespace engine {

// The transform is made here rather than through AddComponent, so it holds slot 0 of m_components
// from the start; AddComponent relies on that slot when it swaps in a specialised transform.
GameObject::GameObject(std::string name) : m_name(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->m_gameObject = this;
    transform->m_type = &TypeInfoOf<Transform>();
    m_transform = transform.get();
    m_components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first (so a child's component may still reach this object's components while it
    // goes), then components in reverse order of addition, the transform last.
    while (!m_children.empty()) {
        // Children go last to first, each with its whole subtree. The loop fixes the order, which
        // a vector's own destructor leaves unspecified.
        m_children.pop_back();
    }
    while (!m_components.empty()) {
        m_components.pop_back();
    }
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    GameObject* go = Place(std::unique_ptr<GameObject>(new GameObject(std::move(name))), parent);
    // Runs after Place because the active state depends on the parent and scene that Place sets.
    go->RefreshActiveInHierarchy();
    return go;
}

// Attaches without activating, which is left to the caller. The raw pointer stays valid after the
// move, since the lists hold unique_ptrs and growing them does not move the object itself. Under a
// detached parent the scene passed down is null.
GameObject* GameObject::Place(std::unique_ptr<GameObject> owned, Transform* parent) {
    Engine& engine = Engine::Get();
    GameObject* go = owned.get();
    if (parent) {
        GameObject& p = parent->GetGameObject();
        go->m_parent = &p;
        p.m_children.push_back(std::move(owned));
        go->SetSceneRecursive(p.m_scene);
    } else {
        Scene& scene = engine.ActiveScene();
        scene.m_roots.push_back(std::move(owned));
        go->SetSceneRecursive(&scene);
    }
    go->m_transform->MarkWorldDirty();
    return go;
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

// Both sides have no scene, so none needs passing down. This object owns the child from here on;
// the returned pointer is only for access.
GameObject* GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    assert(!m_scene && !child->m_scene && !child->m_parent && "AdoptChild builds detached trees only");
    GameObject* adopted = child.get();
    adopted->m_parent = this;
    m_children.push_back(std::move(child));
    adopted->m_transform->MarkWorldDirty();
    return adopted;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("A layer must be between 0 and 31 (got " + std::to_string(layer) + ")");
        return;
    }
    if (layer != m_layer) {
        m_layer = layer;
        // Rises only on a real change: a rejected layer or the one already set leaves it alone.
        ++s_layerChanges;
    }
}

// Sets the object's own flag. Under an inactive parent the flag is stored, but the refresh finds
// the hierarchy state unchanged and does nothing.
void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) {
        return;
    }
    m_activeSelf = active;
    RefreshActiveInHierarchy();
}

// Returns null after logging an error when the type cannot be added. Asking for the transform type
// already in place returns the existing one, while any other component type gets a new instance on
// each call, even if one is present.
Component* GameObject::AddComponent(const TypeInfo& type) {
    if (type.category != TypeInfo::Category::Component) {
        Debug::LogError("'" + type.name + "' is not a component type");
        return nullptr;
    }
    if (type.IsA(TypeInfoOf<Transform>())) {
        if (&m_transform->GetType() == &type) {
            return m_transform;
        }
        // A replacement must derive from the current transform's type, so the swap only goes from
        // general to special; asking for the plain type once a specialised one is in place is
        // refused.
        if (!type.IsA(m_transform->GetType()) || !type.createComponent) {
            Debug::LogError("Cannot replace the transform of '" + m_name + "' with a " + type.name);
            return nullptr;
        }
        // A specialised transform (a UI rectangle) takes the place of the plain one.
        std::unique_ptr<Component> created(type.createComponent());
        auto* replacement = static_cast<Transform*>(created.get());
        replacement->m_gameObject = this;
        replacement->m_type = &type;
        replacement->m_localPosition = m_transform->m_localPosition;
        replacement->m_localRotation = m_transform->m_localRotation;
        replacement->m_localScale = m_transform->m_localScale;
        // This destroys the old transform, so its local values are copied before and m_transform
        // is pointed at the new one straight after. Pointers to the old transform are invalid from
        // here.
        m_components[0] = std::move(created);
        m_transform = replacement;
        m_transform->MarkWorldDirty();
        if (m_activeInHierarchy) {
            Engine::Get().ActivateComponent(*m_transform);
        }
        return m_transform;
    }
    if (!type.createComponent) {
        Debug::LogError("Cannot add component '" + type.name + "' to '" + m_name +
                        "': the class is abstract or has no default constructor");
        return nullptr;
    }
    Component* c = type.createComponent();
    c->m_gameObject = this;
    c->m_type = &type;
    m_components.push_back(std::unique_ptr<Component>(c));
    // Activation comes last, when the component already has its owner and type and is in the list.
    // On an inactive object it is not activated here.
    if (m_activeInHierarchy) {
        Engine::Get().ActivateComponent(*c);
    }
    return c;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    m_scene = scene;
    for (auto& child : m_children) {
        child->SetSceneRecursive(scene);
    }
}

// Reads the parent's stored state instead of walking up to the root, so a parent's state must be
// brought up to date before its children's. An object without a scene is never active.
bool GameObject::ShouldBeActiveInHierarchy() const {
    return m_scene && m_activeSelf && (!m_parent || m_parent->m_activeInHierarchy);
}

void GameObject::RefreshActiveInHierarchy() {
    if (ShouldBeActiveInHierarchy() == m_activeInHierarchy) {
        return;
    }
    Engine* engine = Engine::Current();
    assert(engine && "Objects in a scene need a running engine");
    GameObject* self = this;
    engine->ChangeActivation({&self, 1}, false);
}

// Hands ownership to the caller, and dropping the result destroys the object. Null means there is
// no owning list, as for a detached root. The parent is tested first because a child in a scene
// has m_scene set as well. m_scene keeps its old value, which Reattach compares later.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    std::vector<std::unique_ptr<GameObject>>* owner = nullptr;
    if (m_parent) {
        owner = &m_parent->m_children;
    } else if (m_scene) {
        owner = &m_scene->m_roots;
    }
    if (!owner) {
        return nullptr;
    }
    auto it = std::find_if(owner->begin(), owner->end(), [this](const auto& p) { return p.get() == this; });
    assert(it != owner->end());
    std::unique_ptr<GameObject> self = std::move(*it);
    owner->erase(it);
    m_parent = nullptr;
    return self;
}

namespace {
constexpr size_t kMinMovedChildCapacity = 8;
} // namespace

// Moves the object with its subtree under newParent, or among the roots of scene when newParent is
// null; scene must then be non-null. Changes only ownership, parent and scene.
void GameObject::Reattach(GameObject* newParent, Scene* scene, int siblingIndex) {
    std::unique_ptr<GameObject> self = DetachFromOwner();
    if (!self) {
        Debug::LogError("'" + m_name + "' is the root of a template and cannot be moved");
        return;
    }
    std::vector<std::unique_ptr<GameObject>>& owner = newParent ? newParent->m_children : scene->m_roots;
    // The index counts siblings after the object has been taken out: in A, B, C, moving A to index
    // 2 gives B, C, A. A negative index appends, and one past the end is clamped to the end.
    const size_t index =
        siblingIndex < 0 ? owner.size() : std::min(static_cast<size_t>(siblingIndex), owner.size());
    // Objects that move between parents in play (runners switching tracks) would grow a new
    // parent's list one step at a time; it starts with room for a few, and lists never shrink
    // when children leave.
    if (owner.size() == owner.capacity()) {
        // A full list of 3 gets room for 8, a full list of 8 gets room for 16.
        owner.reserve(std::max(kMinMovedChildCapacity, owner.size() * 2));
    }
    owner.insert(owner.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    m_parent = newParent;
    Scene* newScene = newParent ? newParent->m_scene : scene;
    if (newScene != m_scene) {
        SetSceneRecursive(newScene);
    }
}

// Calls fn on the roots of the active scene first, then on the persistent ones; without an engine
// it does nothing. The context pointer carries the caller's state, as fn is a plain function
// pointer.
void GameObject::ForEachRootInLoadedScenes(void (*fn)(GameObject&, void*), void* context) {
    Engine* engine = Engine::Current();
    if (!engine) {
        return;
    }
    for (Scene* scene : {&engine->ActiveScene(), &engine->DontDestroyOnLoadScene()}) {
        for (size_t i = 0; i < scene->RootCount(); ++i) {
            fn(*scene->GetRoot(i), context);
        }
    }
}

namespace {
/// A search for the first active object whose name or tag (per matches) equals key.
struct FindContext {
    std::string_view key;
    bool (*matches)(const GameObject&, std::string_view);
    GameObject* found = nullptr;
};

// Tests an object before its children, so a parent wins over a matching descendant. An inactive
// object ends the search of its branch.
GameObject* FindFirst(GameObject& o, const FindContext& context) {
    if (!o.ActiveInHierarchy()) {
        return nullptr;
    }
    if (context.matches(o, context.key)) {
        return &o;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        if (GameObject* found = FindFirst(*o.ChildAt(i), context)) {
            return found;
        }
    }
    return nullptr;
}

void FindInRoot(GameObject& root, void* ctx) {
    auto* context = static_cast<FindContext*>(ctx);
    // The walk over the roots cannot be stopped early, so once something is found the remaining
    // roots are passed over here.
    if (!context->found) {
        context->found = FindFirst(root, *context);
    }
}

void CollectWithTag(GameObject& o, std::string_view tag, std::vector<GameObject*>& out) {
    if (!o.ActiveInHierarchy()) {
        return;
    }
    if (o.CompareTag(tag)) {
        out.push_back(&o);
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        CollectWithTag(*o.ChildAt(i), tag, out);
    }
}
} // namespace

// With duplicate names the first match in walk order wins; null if no active object matches.
GameObject* GameObject::Find(std::string_view name) {
    FindContext context{name, [](const GameObject& o, std::string_view key) {
                            return o.Name() == key;
                        }};
    ForEachRootInLoadedScenes(FindInRoot, &context);
    return context.found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    FindContext context{tag, [](const GameObject& o, std::string_view key) {
                            return o.CompareTag(key);
                        }};
    ForEachRootInLoadedScenes(FindInRoot, &context);
    return context.found;
}

// Appends to out without clearing it, parents before their children.
void GameObject::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    struct Context {
        std::string_view tag;
        std::vector<GameObject*>* out;
    } context{tag, &out};
    ForEachRootInLoadedScenes(
        [](GameObject& root, void* ctx) {
            auto* c = static_cast<Context*>(ctx);
            CollectWithTag(root, c->tag, *c->out);
        },
        &context);
}

} // namespace engine
