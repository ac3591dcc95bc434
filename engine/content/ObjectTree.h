// Builds object trees from JSON nodes, for templates (one root) and scenes (several roots). A node:
//   { "name": "Runner", "id": "runner", "tag": "Player", "layer": "Default", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w], "scale": [x, y, z],
//     "components": [ { "type": "Rigidbody", "id": "body", "enabled": true, "m_mass": 2 } ],
//     "children": [ ...nodes... ] }
// A node may place another template instead ("prefab": "path"); its own keys then apply to the
// placed root, "components" and "children" are added to it, and "overrides" changes what it holds:
//   "overrides": { "<id inside the template>": { "active": false, "components": { "Mover": { "m_numLifes": 3
//   } } } }
// (the key "root" names the placed template's root).
// Ids name objects and components within one file; the objects of a placed template are reached as
// "<placement id>/<their id>". Internal to engine/content.
#pragma once

#include "engine/content/ValueIO.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::content {

class ObjectTreeBuilder final : public ReadContext {
public:
    /// Objects nest at most this deep in one tree, placed templates included (a root is at depth 1).
    /// The shipped content nests at most 7 deep in a file; the bound keeps copying and destroying
    /// trees, which descend through the children, far from the end of the stack.
    static constexpr int kMaxObjectDepth = 128;

    ObjectTreeBuilder(const JsonDocument& doc, std::vector<ContentError>& errors)
        : ReadContext(doc, errors) {}

    /// Phase one: the objects and components of a node (null only for a node that is not an object).
    std::unique_ptr<GameObject> Build(const Json& node);
    /// Phase two, once every root is built: the field values (references resolve here).
    void ApplyFields();
    /// The local ids of a template whose root is `root`, for templates that place it.
    std::vector<Prefab::LocalId> LocalIdsOf(const GameObject& root) const;

    Object* ResolveId(std::string_view id) override;

private:
    struct PendingFields {
        Ref<Component> component;
        const Json* fields;
        bool isOverride;
    };

    struct OpenNode;
    /// A node's own part (its object or the placed template's copy, id, basics, components); nothing
    /// when the node makes no object. FinishNode applies its overrides once its children are built.
    std::optional<OpenNode> StartNode(const Json& node, int depth);
    void FinishNode(OpenNode& open);
    void ApplyNodeBasics(GameObject& go, const Json& node, bool isOverride);
    void AddComponents(GameObject& go, const Json& list);
    void ApplyOverrides(GameObject& placedRoot, const Prefab& prefab, const Json& overrides);
    void RegisterId(const Json& at, const std::string& id, Object* object);

    std::unordered_map<std::string, Ref<Object>> m_ids;
    std::vector<PendingFields> m_pending;
};

/// The object or component of a copy of prefab's root that has the template's local id, or null.
Object* ResolveLocalId(GameObject& root, const Prefab& prefab, std::string_view id);

/// Reads a layer given by name or number; -1 (after reporting) when invalid.
int ReadLayer(const Json& value, ReadContext& ctx);
int ReadLayerIn(const ProjectSettings& settings, const Json& value, ReadContext& ctx);

} // namespace engine::content
