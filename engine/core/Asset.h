// Assets: things loaded once from content and shared by reference (templates, data assets,
// clips, materials). Fields hold them as AssetRef<T>; they live as long as someone refers to them.
#pragma once

#include "engine/core/Reflection.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Asset {
public:
    using ThisType = Asset;
    static constexpr std::string_view kTypeName = "Asset";

    virtual ~Asset();
    /// Path relative to the content folder; empty for assets made at run time.
    const std::string& Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }
    /// File name without folders and extensions.
    std::string Name() const;

private:
    std::string m_path;
};

template <class T> using AssetRef = std::shared_ptr<T>;

/// An object template: a tree of objects outside any scene, copied into the scene by Instantiate.
class Prefab final : public Asset {
public:
    using ThisType = Prefab;
    static constexpr std::string_view kTypeName = "Prefab";

    /// A local id of the template's content: an object (componentIndex -1) or one of its components,
    /// found by child indices from the root. Templates that place this one refer to it by id.
    struct LocalId {
        std::string id;
        std::vector<uint32_t> childPath;
        int32_t componentIndex = -1;
    };

    Prefab();
    ~Prefab() override;
    /// Null until the template has been loaded.
    GameObject* Root() const { return m_root.get(); }
    void SetRoot(std::unique_ptr<GameObject> root);
    std::vector<LocalId>& LocalIds() { return m_localIds; }
    const std::vector<LocalId>& LocalIds() const { return m_localIds; }

private:
    std::unique_ptr<GameObject> m_root;
    std::vector<LocalId> m_localIds;
};

/// A data asset of a registered class (GameManagerData, SoundTable...): fields only.
class ScriptableObject : public Asset {
public:
    using ThisType = ScriptableObject;
    using Super = ScriptableObject;
    static constexpr std::string_view kTypeName = "ScriptableObject";
    /// The registered class of this asset (its most derived class).
    virtual const TypeInfo& GetType() const = 0;
};

} // namespace engine
