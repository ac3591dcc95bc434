/*
 * Keeps shared navigation data in one process-wide map under increasing ids, and hands out the id
 * as a handle. A handle is valid while its id is in the map, so removing through one handle also
 * invalidates its copies.
 */
#include "engine/nav/NavMesh.h"

#include "engine/core/TypeBuilder.h"

#include <map>

namespace engine {

void NavMeshData::Reflect(TypeBuilder<NavMeshData>& t) {
    t.Field("m_vertices", &NavMeshData::m_vertices).Field("m_indices", &NavMeshData::m_indices);
}

namespace {
struct Registry {
    std::map<uint32_t, std::shared_ptr<NavMeshData>> added;
    uint32_t nextId = 1;
};
Registry& Reg() {
    static Registry registry;
    return registry;
}
} // namespace

bool NavMeshDataInstance::Valid() const {
    return id != 0 && Reg().added.count(id) != 0;
}

void NavMeshDataInstance::Remove() {
    NavMesh::RemoveNavMeshData(*this);
}

NavMeshDataInstance NavMesh::AddNavMeshData(const std::shared_ptr<NavMeshData>& data) {
    if (!data) {
        return {};
    }
    const uint32_t id = Reg().nextId++;
    Reg().added[id] = data;
    return {id};
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance& instance) {
    Reg().added.erase(instance.id);
    instance.id = 0;
}

size_t NavMesh::ActiveCount() {
    return Reg().added.size();
}

std::vector<std::shared_ptr<NavMeshData>> NavMesh::ActiveData() {
    std::vector<std::shared_ptr<NavMeshData>> all;
    // The map iterates by ascending id, which is the order of adding.
    for (const auto& [id, data] : Reg().added) {
        all.push_back(data);
    }
    return all;
}

void NavMesh::Clear() {
    // nextId keeps counting, so a handle from before the clear does not match data added
    // afterwards.
    Reg().added.clear();
}

} // namespace engine
