/*
 * Owns a scene's root objects and hands them out as plain pointers.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(int buildIndex, std::string name) : m_buildIndex(buildIndex), m_name(std::move(name)) {}

Scene::~Scene() {
    // Destroys roots one by one, last first.
    while (!m_roots.empty()) {
        m_roots.pop_back();
    }
}

void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
    for (const auto& root : m_roots) {
        out.push_back(root.get());
    }
}

} // namespace engine
