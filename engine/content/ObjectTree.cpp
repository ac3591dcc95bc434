/*
 * Turns JSON object nodes into game objects, new or copied from a placed template, with their
 * components and children. Build makes the objects and registers their ids but only queues the
 * component fields; ApplyFields reads those once the caller has built its roots, so that an id can
 * be used before the place that defines it. The queue points into the JSON document, which has to
 * stay alive and unchanged until then. LocalIdsOf and ResolveLocalId are a pair: one writes ids
 * down as positions in a tree, the other finds those positions in a copy of it.
 */
#include "engine/content/ObjectTree.h"

#include "engine/content/Assets.h"
#include "AssetsInternal.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Lifetime.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>
#include <optional>

namespace engine::content {

namespace {

constexpr std::string_view kNodeKeys[] = {"name",       "id",       "tag",      "layer",
                                          "active",     "position", "rotation", "scale",
                                          "components", "children", "prefab",   "overrides"};
// An override changes an object that already exists, so "id", "children", "prefab" and "overrides"
// are unknown keys in it.
constexpr std::string_view kOverrideKeys[] = {"name",     "tag",      "layer", "active",
                                              "position", "rotation", "scale", "components"};

/// Levels of objects in the tree under root, root included.
int TreeHeight(const GameObject& root) {
    int height = 0;
    // Each entry pairs an object with its level: a root without children gives 1, one with a
    // grandchild gives 3.
    std::vector<std::pair<const GameObject*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        // Copied rather than bound by reference, since pop_back destroys the entry.
        const auto [go, depth] = pending.back();
        pending.pop_back();
        height = std::max(height, depth);
        for (size_t i = 0; i < go->ChildCount(); ++i) {
            pending.emplace_back(go->ChildAt(i), depth + 1);
        }
    }
    return height;
}

bool IsOneOf(const std::string& key, std::span<const std::string_view> keys) {
    for (std::string_view k : keys) {
        if (key == k) {
            return true;
        }
    }
    return false;
}

} // namespace

int ReadLayer(const Json& value, ReadContext& ctx) {
    return ReadLayerIn(ProjectSettings::Current(), value, ctx);
}

// Gives -1 once the problem is reported; ApplyNodeBasics then leaves the object's layer as it is.
int ReadLayerIn(const ProjectSettings& settings, const Json& value, ReadContext& ctx) {
    if (value.is_string()) {
        const int layer = settings.NameToLayer(value.get<std::string>());
        if (layer < 0) {
            ctx.Error(value, "no layer is named '" + value.get<std::string>() + "'");
        }
        return layer;
    }
    // Integers only: 3 passes, while 3.0 is a float and is refused. An unsigned number too large
    // for int64_t turns negative in the conversion and fails the first bound.
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() < 32) {
        return static_cast<int>(value.get<int64_t>());
    }
    ctx.Error(value, "a layer is a name or a number from 0 to 31");
    return -1;
}

void ObjectTreeBuilder::RegisterId(const Json& at, const std::string& id, Object* object) {
    if (id.empty()) {
        Error(at, "an id must not be empty");
        return;
    }
    // The first object to use an id keeps it; a later one is still built, but cannot be found by
    // that id.
    if (m_ids.count(id)) {
        Error(at, "the id '" + id + "' is used twice in this file");
        return;
    }
    m_ids[id] = object;
}

// Null for an unknown id, and also when the handle stored for it no longer yields an object.
Object* ObjectTreeBuilder::ResolveId(std::string_view id) {
    auto it = m_ids.find(std::string(id));
    return it == m_ids.end() ? nullptr : it->second.GetObject();
}

// Writes only what the node's keys give, so an object copied from a template keeps the template's
// values for the rest. Serves both nodes and overrides; "components" and "children" count as known
// keys here but are handled by the callers.
void ObjectTreeBuilder::ApplyNodeBasics(GameObject& go, const Json& node, bool isOverride) {
    if (node.contains("name")) {
        const Json& v = node["name"];
        if (v.is_string()) {
            go.SetName(v.get<std::string>());
        } else {
            Error(v, "a name is a string");
        }
    }
    if (node.contains("tag")) {
        const Json& v = node["tag"];
        if (!v.is_string()) {
            Error(v, "a tag is a string");
        } else if (!ProjectSettings::Current().HasTag(v.get<std::string>())) {
            Error(v, "the tag '" + v.get<std::string>() + "' is not defined in the project settings");
        } else {
            go.SetTag(v.get<std::string>());
        }
    }
    if (node.contains("layer")) {
        const int layer = ReadLayer(node["layer"], *this);
        if (layer >= 0) {
            go.SetLayer(layer);
        }
    }
    if (node.contains("active")) {
        const Json& v = node["active"];
        if (v.is_boolean()) {
            go.SetActive(v.get<bool>());
        } else {
            Error(v, "active is true or false");
        }
    }
    Transform& t = go.GetTransform();
    if (node.contains("position")) {
        // Reading starts from the present position, so whatever ReadValue leaves unwritten
        // survives the set below. Rotation and scale work the same way.
        Vector3 p = t.LocalPosition();
        ReadValue(TypeOf<Vector3>(), &p, node["position"], *this, "position");
        t.SetLocalPosition(p);
    }
    if (node.contains("rotation")) {
        Quaternion q = t.LocalRotation();
        ReadValue(TypeOf<Quaternion>(), &q, node["rotation"], *this, "rotation");
        t.SetLocalRotation(q);
    }
    if (node.contains("scale")) {
        Vector3 s = t.LocalScale();
        ReadValue(TypeOf<Vector3>(), &s, node["scale"], *this, "scale");
        t.SetLocalScale(s);
    }
    for (auto item = node.begin(); item != node.end(); ++item) {
        const bool known = isOverride ? IsOneOf(item.key(), kOverrideKeys) : IsOneOf(item.key(), kNodeKeys);
        if (!known) {
            Error(item.value(),
                  "unknown key '" + item.key() + "' in an object " + (isOverride ? "override" : "node"));
        }
    }
}

// Adds the components right away and leaves their fields to ApplyFields. A refused entry is
// skipped alone; the ones after it are still added.
void ObjectTreeBuilder::AddComponents(GameObject& go, const Json& list) {
    if (!list.is_array()) {
        Error(list, "components is an array");
        return;
    }
    for (const Json& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Error(entry, "a component is an object with a \"type\"");
            continue;
        }
        const std::string typeName = entry["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        // A registered name is not enough: the type must also be in the component category before
        // AddComponent is given it.
        if (!type || type->category != TypeInfo::Category::Component) {
            Error(entry["type"], "unknown component type '" + typeName + "'");
            continue;
        }
        Component* component = go.AddComponent(*type);
        if (!component) {
            Error(entry["type"], "the component '" + typeName + "' cannot be added");
            continue;
        }
        if (entry.contains("id")) {
            if (entry["id"].is_string()) {
                RegisterId(entry["id"], entry["id"].get<std::string>(), component);
            } else {
                Error(entry["id"], "an id is a string");
            }
        }
        if (entry.contains("enabled")) {
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            if (!behaviour || !entry["enabled"].is_boolean()) {
                Error(entry["enabled"], "enabled is true or false, on components that can be disabled");
            } else {
                behaviour->SetEnabled(entry["enabled"].get<bool>());
            }
        }
        // Queued even when "id" or "enabled" was refused above, so such an error costs that key
        // and not the component's fields.
        m_pending.push_back({component, &entry, false});
    }
}

void ObjectTreeBuilder::ApplyOverrides(GameObject& placedRoot, const Prefab& prefab, const Json& overrides) {
    if (!overrides.is_object()) {
        Error(overrides, "overrides is an object keyed by ids of the placed template");
        return;
    }
    for (auto item = overrides.begin(); item != overrides.end(); ++item) {
        // "root" is reserved for the placed object itself, so a template's own id "root" cannot be
        // reached from here. An id that names a component resolves, but the cast below turns it
        // away: components are overridden through their object.
        Object* target = item.key() == "root" ? &placedRoot : ResolveLocalId(placedRoot, prefab, item.key());
        auto* go = dynamic_cast<GameObject*>(target);
        if (!go) {
            Error(item.value(), "the placed template has no object with the id '" + item.key() + "'");
            continue;
        }
        const Json& changes = item.value();
        if (!changes.is_object()) {
            Error(changes, "an override is an object");
            continue;
        }
        // The node's own keys were applied in StartNode, so an override of "root" wins over them:
        // a node named "A" whose override names the root "B" ends up as "B".
        ApplyNodeBasics(*go, changes, true);
        if (!changes.contains("components")) {
            continue;
        }
        const Json& components = changes["components"];
        if (!components.is_object()) {
            Error(components, "components of an override is an object keyed by component type");
            continue;
        }
        for (auto c = components.begin(); c != components.end(); ++c) {
            Component* found = nullptr;
            // Takes the first component whose own type has this name. A base class's name does not
            // match, and a second component of the same type is out of reach.
            for (size_t i = 0; i < go->ComponentCount() && !found; ++i) {
                if (go->ComponentAt(i)->GetType().name == c.key()) {
                    found = go->ComponentAt(i);
                }
            }
            if (!found) {
                Error(c.value(), "'" + item.key() + "' has no component '" + c.key() + "' to override");
                continue;
            }
            if (!c.value().is_object()) {
                Error(c.value(), "the override of a component is an object of field values");
                continue;
            }
            // The queue keeps its order, so these values are read after those of components the
            // node itself added.
            m_pending.push_back({found, &c.value(), true});
        }
    }
}

/// A node whose object is made and whose children are being built.
struct ObjectTreeBuilder::OpenNode {
    const Json* node;
    std::unique_ptr<GameObject> go;
    // The template that go was copied from, or null. Holding it here keeps it alive while the
    // children are built, as FinishNode still needs its local ids.
    std::shared_ptr<Prefab> placed;
    const Json* children; ///< the node's array of child nodes, or null
    size_t nextChild;
    int depth; ///< of the node's object; a root is at depth 1
};

std::unique_ptr<GameObject> ObjectTreeBuilder::Build(const Json& node) {
    // The tree is walked with a stack of its own: templates placed in templates load from within a
    // node, so a recursion per level would stack the depths of every file on the way.
    std::vector<OpenNode> open;
    std::unique_ptr<GameObject> root;
    if (std::optional<OpenNode> first = StartNode(node, 1)) {
        open.push_back(std::move(*first));
    }
    // Depth first, one step per turn: start the next child of the top node, or finish the top node
    // and hand it to its parent. For A with children B and C this starts A, starts and finishes B,
    // starts and finishes C, then finishes A. A refused child is passed over and its siblings go
    // on; a refused root leaves the stack empty and the result null.
    while (!open.empty()) {
        OpenNode& top = open.back();
        if (top.children && top.nextChild < top.children->size()) {
            const Json& childNode = (*top.children)[top.nextChild++];
            if (std::optional<OpenNode> child = StartNode(childNode, top.depth + 1)) {
                open.push_back(std::move(*child));
            }
            // push_back may have moved the open nodes, so top must not be used after it.
            continue;
        }
        FinishNode(top);
        std::unique_ptr<GameObject> done = std::move(top.go);
        open.pop_back();
        if (open.empty()) {
            root = std::move(done);
        } else {
            open.back().go->AdoptChild(std::move(done));
        }
    }
    return root;
}

// Makes the node's object with everything but its children and overrides. Gives nothing only when
// the node is too deep or is not an object; other problems are reported and the node is still
// built.
std::optional<ObjectTreeBuilder::OpenNode> ObjectTreeBuilder::StartNode(const Json& node, int depth) {
    if (depth > kMaxObjectDepth) {
        Error(node, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels here");
        return std::nullopt;
    }
    if (!node.is_object()) {
        Error(node, "an object node is a JSON object");
        return std::nullopt;
    }
    std::unique_ptr<GameObject> go;
    std::shared_ptr<Prefab> placed;
    if (node.contains("prefab")) {
        const Json& ref = node["prefab"];
        if (!ref.is_string()) {
            Error(ref, "prefab is the path of a template");
        } else if (IsPrefabLoading(ref.get<std::string>())) {
            Error(ref, "the template '" + ref.get<std::string>() + "' places itself");
        } else {
            // A template that fails to load has reported why; this error says where it is placed.
            Result<AssetRef<Prefab>> loaded = Assets::Load<Prefab>(ref.get<std::string>());
            if (loaded) {
                placed = std::move(loaded).Value();
            }
            if (!placed || !placed->Root()) {
                Error(ref, "the template '" + ref.get<std::string>() + "' could not be loaded");
                placed.reset();
            } else if (depth - 1 + TreeHeight(*placed->Root()) > kMaxObjectDepth) {
                // The template's root sits at the node's own level, hence the - 1 in the test: at
                // depth 3, a template of height 4 reaches level 3 - 1 + 4 = 6.
                Error(ref, "placing the template '" + ref.get<std::string>() +
                               "' here nests objects deeper than " + std::to_string(kMaxObjectDepth) +
                               " levels");
                placed.reset();
            }
        }
        if (placed) {
            go = CloneDetached(*placed->Root());
        }
    }
    // Also reached when a template was named but could not be placed: a plain object stands in, so
    // the node's id, components and children are still read and checked.
    if (!go) {
        go = GameObject::CreateDetached("GameObject");
    }
    if (node.contains("id")) {
        if (node["id"].is_string()) {
            const std::string id = node["id"].get<std::string>();
            RegisterId(node["id"], id, go.get());
            if (placed) {
                // Makes the template's ids reachable under the node's: with "lamp" here and "bulb"
                // in the template, the file can use "lamp/bulb". If this file is itself a template
                // placed as "room", that becomes "room/lamp/bulb". Without an id on the node, none
                // of them are registered. This runs before the node adds components or children of
                // its own, so the recorded positions meet the copy as it was made.
                for (const Prefab::LocalId& local : placed->LocalIds()) {
                    if (Object* inner = ResolveLocalId(*go, *placed, local.id)) {
                        RegisterId(node["id"], id + "/" + local.id, inner);
                    }
                }
            }
        } else {
            Error(node["id"], "an id is a string");
        }
    }
    ApplyNodeBasics(*go, node, false);
    if (node.contains("components")) {
        AddComponents(*go, node["components"]);
    }
    const Json* children = nullptr;
    if (node.contains("children")) {
        children = &node["children"];
        if (!children->is_array()) {
            Error(*children, "children is an array of object nodes");
            children = nullptr;
        }
    }
    return OpenNode{&node, std::move(go), std::move(placed), children, 0, depth};
}

// Runs when the node's children are built and adopted, just before its object goes to its parent.
void ObjectTreeBuilder::FinishNode(OpenNode& open) {
    const Json& node = *open.node;
    if (node.contains("overrides")) {
        if (open.placed) {
            ApplyOverrides(*open.go, *open.placed, node["overrides"]);
        } else {
            Error(node["overrides"], "overrides need a placed template (\"prefab\")");
        }
    }
}

// Call it after the last Build whose ids the fields may name; an id registered later would not be
// found.
void ObjectTreeBuilder::ApplyFields() {
    for (const PendingFields& pending : m_pending) {
        Component* component = pending.component.Get();
        // The queue does not own its components, so one that is gone by now is skipped.
        if (!component) {
            continue;
        }
        // AddComponents has already dealt with "type", "id" and "enabled", so they are passed as
        // keys to leave out. An override has no such keys, and none are left out for it.
        ReadFields(
            component->GetType(),
            [component](const TypeInfo& declaring) { return declaring.fromComponent(component); },
            *pending.fields, *this,
            pending.isOverride ? std::initializer_list<std::string_view>{}
                               : std::initializer_list<std::string_view>{"type", "id", "enabled"});
    }
    // Drops the pointers into the document and keeps a second call from applying the same values
    // again.
    m_pending.clear();
}

// Records each id as a path of child indexes down from root, plus a component index when the id
// names a component. Positions hold in a copy of the tree, where pointers would still lead to the
// original.
std::vector<Prefab::LocalId> ObjectTreeBuilder::LocalIdsOf(const GameObject& root) const {
    std::vector<Prefab::LocalId> ids;
    for (const auto& [id, ref] : m_ids) {
        Object* object = ref.GetObject();
        if (!object) {
            continue;
        }
        Prefab::LocalId local;
        local.id = id;
        const GameObject* go = dynamic_cast<const GameObject*>(object);
        if (!go) {
            // RegisterId is given game objects and components here, so what is not the one is the
            // other.
            auto* component = static_cast<const Component*>(object);
            go = &component->GetGameObject();
            for (size_t i = 0; i < go->ComponentCount(); ++i) {
                if (go->ComponentAt(i) == component) {
                    local.componentIndex = static_cast<int32_t>(i);
                }
            }
        }
        // Climbs from the object to root, putting each index in front of those found so far. For
        // child 0 of root's child 1 the path grows from [0] to [1, 0]; for root itself it stays
        // empty.
        for (const GameObject* o = go; o != &root; o = o->Parent()) {
            if (!o->Parent()) {
                local.childPath.clear();
                break; // not inside this root
            }
            const GameObject* p = o->Parent();
            for (size_t i = 0; i < p->ChildCount(); ++i) {
                if (p->ChildAt(i) == o) {
                    local.childPath.insert(local.childPath.begin(), static_cast<uint32_t>(i));
                }
            }
        }
        ids.push_back(std::move(local));
    }
    // Sorted so that the result does not depend on the order in which m_ids is walked.
    std::sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return ids;
}

// Expects root to have the child and component order of the tree the ids were taken from. An
// unknown id, or a position that root does not have, gives null.
Object* ResolveLocalId(GameObject& root, const Prefab& prefab, std::string_view id) {
    for (const Prefab::LocalId& local : prefab.LocalIds()) {
        if (local.id != id) {
            continue;
        }
        GameObject* go = &root;
        // Follows the path downwards: [1, 0] goes to child 1 of root, then to that object's child
        // 0. An empty path stays at root.
        for (uint32_t index : local.childPath) {
            if (index >= go->ChildCount()) {
                return nullptr;
            }
            go = go->ChildAt(index);
        }
        // A negative index marks an id that names the object and not one of its components.
        if (local.componentIndex < 0) {
            return go;
        }
        return static_cast<size_t>(local.componentIndex) < go->ComponentCount()
                   ? go->ComponentAt(static_cast<size_t>(local.componentIndex))
                   : nullptr;
    }
    return nullptr;
}

} // namespace engine::content
