/*
 * Defines asset members out of line, where GameObject is a complete type that Prefab's owning
 * pointer can delete.
 */
#include "engine/core/Asset.h"

#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"

namespace engine {

Asset::~Asset() = default;

std::string Asset::Name() const {
    return FileSystem::BareName(m_path);
}

Prefab::Prefab() = default;
Prefab::~Prefab() = default;

void Prefab::SetRoot(std::unique_ptr<GameObject> root) {
    m_root = std::move(root);
}

} // namespace engine
