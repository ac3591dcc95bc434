// Navigation-mesh data that a level can add to and remove from the scene, by handle. The service
// keeps what was added (the surface a path finder would use); it does no path finding itself.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// A navigation surface: triangles over vertices, in world space.
class NavMeshData final : public ScriptableObject {
    ENGINE_ASSET(NavMeshData, engine::ScriptableObject)
public:
    static void Reflect(TypeBuilder<NavMeshData>& t);

    std::vector<Vector3> m_vertices;
    std::vector<int32_t> m_indices;
};

/// Names one addition of navigation data; a default or removed handle is invalid.
struct NavMeshDataInstance {
    uint32_t id = 0;
    bool Valid() const;
    void Remove();
};

class NavMesh {
public:
    /// Registers the data; the handle stays valid until it is removed.
    static NavMeshDataInstance AddNavMeshData(const std::shared_ptr<NavMeshData>& data);
    static void RemoveNavMeshData(NavMeshDataInstance& instance);
    /// Number of data sets currently added.
    static size_t ActiveCount();
    /// The data sets currently added, in the order they were added.
    static std::vector<std::shared_ptr<NavMeshData>> ActiveData();
    /// Forgets everything (a new engine starts empty).
    static void Clear();
};

} // namespace engine
