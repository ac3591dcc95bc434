/*
 * Copies object trees into the scene and passes removals on to the engine. A copy is made in two
 * passes, first the objects and components, then their fields, while one map from originals to
 * copies redirects references. Instantiate then places the detached tree, sets its pose if one was
 * given, and activates it last, so hooks see a finished object. Removal and scene changes go
 * through the engine singleton.
 */
#include "engine/core/Lifetime.h"

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <unordered_map>

namespace engine {

/// Copies an object tree through the field registrations and remaps references into the copy.
class ObjectCopier final : public RemapContext {
public:
    std::unique_ptr<GameObject> Copy(const GameObject& original) {
        std::unique_ptr<GameObject> copy = CopyStructure(original);
        // Runs after the whole structure exists, because a field may refer to an object that comes
        // later in the tree.
        CopyFields(original, *copy);
        return copy;
    }

    // A reference to something inside the copied tree leads to its copy; one that points outside,
    // such as to a shared asset or another scene object, is kept as it is.
    Object* Remap(Object* original) const override {
        auto it = m_map.find(original);
        return it == m_map.end() ? original : it->second;
    }

private:
    // Builds the tree while it is outside any scene, so adding components runs no hooks. Fills
    // m_map for the field pass.
    std::unique_ptr<GameObject> CopyStructure(const GameObject& src) {
        std::unique_ptr<GameObject> dst = GameObject::CreateDetached(src.Name());
        dst->m_tag = src.m_tag;
        dst->m_layer = src.m_layer;
        dst->m_activeSelf = src.m_activeSelf;
        m_map[&src] = dst.get();
        for (size_t i = 0; i < src.m_components.size(); ++i) {
            const Component& c = *src.m_components[i];
            // Index 0 is the transform, which is added without the constructor check in AddCopyOf.
            Component* copy = i == 0 ? dst->AddComponent(c.GetType()) : AddCopyOf(*dst, c);
            if (!copy) {
                // A component that could not be made stays out of m_map, which is how CopyFields
                // knows to skip it.
                continue;
            }
            if (i == 0) {
                auto& from = static_cast<const Transform&>(c);
                auto& to = static_cast<Transform&>(*copy);
                to.SetLocalPositionAndRotation(from.LocalPosition(), from.LocalRotation());
                to.SetLocalScale(from.LocalScale());
            }
            if (auto* b = dynamic_cast<const Behaviour*>(&c)) {
                static_cast<Behaviour*>(copy)->m_enabled = b->Enabled();
            }
            m_map[&c] = copy;
        }
        for (const auto& child : src.m_children) {
            std::unique_ptr<GameObject> childCopy = CopyStructure(*child);
            // Links parent and child directly, in source order. CopyFields relies on that order to
            // pair children by index.
            childCopy->m_parent = dst.get();
            dst->m_children.push_back(std::move(childCopy));
        }
        return dst;
    }

    static Component* AddCopyOf(GameObject& dst, const Component& c) {
        if (!c.GetType().createComponent) {
            Debug::LogError("Cannot copy component '" + c.GetType().name + "' of '" +
                            c.GetGameObject().Name() + "': its class has no default constructor");
            return nullptr;
        }
        return dst.AddComponent(c.GetType());
    }

    void CopyFields(const GameObject& src, GameObject& dst) {
        for (const auto& c : src.m_components) {
            // Pairs components through the map and not by index, since a skipped component shifts
            // the ones after it in the copy.
            auto* copy = static_cast<Component*>(Remap(c.get()));
            if (copy == c.get()) {
                continue; // not copied
            }
            auto* srcComponent = const_cast<Component*>(c.get());
            // Both pointers go through the owner's fromComponent before the field is located, so
            // that each registered field is reached from the type that declares it.
            c->GetType().ForEachField([&](const TypeInfo& owner, const FieldInfo& field) {
                field.type->Copy(field.Ptr(owner.fromComponent(copy)),
                                 field.Ptr(owner.fromComponent(srcComponent)), *this);
            });
        }
        for (size_t i = 0; i < src.m_children.size(); ++i) {
            CopyFields(*src.m_children[i], *dst.m_children[i]);
        }
    }

    std::unordered_map<const Object*, Object*> m_map;

public:
    /// Puts a detached copy under parent (or at the root of the active scene); no hooks run yet.
    static GameObject* Place(std::unique_ptr<GameObject> copy, Transform* parent) {
        return GameObject::Place(std::move(copy), parent);
    }

    static void Activate(GameObject& go) { go.RefreshActiveInHierarchy(); }
};

// The copier and its map last for this one call, so two clones of the same original never refer to
// each other.
std::unique_ptr<GameObject> CloneDetached(const GameObject& original) {
    return ObjectCopier().Copy(original);
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    GameObject* go = ObjectCopier::Place(CloneDetached(original), parent);
    ObjectCopier::Activate(*go);
    return go;
}

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    GameObject* go = ObjectCopier::Place(CloneDetached(original), parent);
    // The pose is set between placing and activating: it is a world pose, so the parent must be
    // known, and Awake should already see it.
    go->GetTransform().SetPositionAndRotation(position, rotation);
    ObjectCopier::Activate(*go);
    return go;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    // Checked before Root() is dereferenced below.
    if (!prefab.Root()) {
        Debug::LogError("Cannot instantiate the template '" + prefab.Path() + "': it did not load");
        return nullptr;
    }
    return Instantiate(*prefab.Root(), parent);
}

GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!prefab.Root()) {
        Debug::LogError("Cannot instantiate the template '" + prefab.Path() + "': it did not load");
        return nullptr;
    }
    return Instantiate(*prefab.Root(), position, rotation, parent);
}

void Destroy(Object* object, float delay) {
    // Once an object counts as pending, further requests are dropped together with their delay.
    if (!object || object->IsDestroyPending()) {
        return;
    }
    Engine& engine = Engine::Get();
    engine.QueueDestroy(*object, delay);
}

// Has no pending check, so an object already queued by Destroy can still be removed at once.
void DestroyImmediate(Object* object) {
    if (!object) {
        return;
    }
    Engine::Get().DestroyNow(*object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->GetScene()) {
        return;
    }
    // The topmost ancestor is moved, so a call on a child keeps the whole tree it belongs to.
    GameObject* root = &object->GetTransform().Root().GetGameObject();
    Engine& engine = Engine::Get();
    Scene& keep = engine.DontDestroyOnLoadScene();
    if (root->GetScene() == &keep) {
        return;
    }
    root->Reattach(nullptr, &keep, -1);
}

} // namespace engine
