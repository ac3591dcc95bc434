/*
 * Registers the engine's own types with TypeRegistry: the core ones directly, the rest through one
 * function for each module. Content can look a class up by name only after RegisterEngineTypes has
 * run.
 */
#include "engine/EngineTypes.h"

#include "engine/anim/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/spline/TrackSpline.h"
#include "engine/ui/UITypes.h"

namespace engine {

void RegisterEngineTypes() {
    TypeRegistry::Register<Transform>();
    TypeRegistry::Register<TrackSpline>();
    TypeRegistry::Register<NavMeshData>();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterAnimationTypes();
    RegisterUITypes();
}

} // namespace engine
