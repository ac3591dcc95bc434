#include "engine/EngineTypes.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/spline/TrackSpline.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry::Register<Transform>();
    TypeRegistry::Register<TrackSpline>();
    TypeRegistry::Register<NavMeshData>();
}

} // namespace engine
