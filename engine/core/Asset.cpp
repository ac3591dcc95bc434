#include "engine/core/Asset.h"

#include "engine/core/GameObject.h"

namespace engine {

Asset::~Asset() = default;

std::string Asset::name() const {
    std::string n = m_path;
    const size_t slash = n.find_last_of('/');
    if (slash != std::string::npos) {
        n = n.substr(slash + 1);
    }
    const size_t dot = n.find('.');
    if (dot != std::string::npos) {
        n = n.substr(0, dot);
    }
    return n;
}

Prefab::Prefab() = default;
Prefab::~Prefab() = default;

void Prefab::SetRoot(std::unique_ptr<GameObject> root) {
    m_root = std::move(root);
}

} // namespace engine
