// Physics: the static entry points, forwarded to the running PhysicsWorld.
#include "engine/physics/Physics.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/ProjectSettings.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Forwards physics calls to the running PhysicsWorld, which is looked up again on each call.
// Without a world, queries report no hit and setters drop their value; the first such call logs an
// error and later ones stay silent for the rest of the process. The two getters skip that error
// and answer from the project settings.
PhysicsWorld* WorldOrComplain() {
    PhysicsWorld* world = Engine::RunningSystem<PhysicsWorld>();
    static bool s_complained = false;
    if (!world && !s_complained) {
        Debug::LogError(
            "Physics: no PhysicsWorld is running (add one with Engine::AddSystem); queries find nothing");
        s_complained = true;
    }
    return world;
}
} // namespace

int Physics::RaycastAll(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                        float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = WorldOrComplain();
    return world ? world->RaycastAll(origin, direction, results, maxDistance, layerMask, triggers) : 0;
}

// Without a world hit is left untouched, so read it only after a true result.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = WorldOrComplain();
    return world && world->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::CheckBounds(const Bounds& box, LayerMask layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* world = WorldOrComplain();
    return world && world->CheckBounds(box, layerMask, triggers);
}

Vector3 Physics::Gravity() {
    PhysicsWorld* world = Engine::RunningSystem<PhysicsWorld>();
    // A new world copies its gravity from these settings, so the fallback is the value it would
    // start with.
    return world ? world->Gravity() : ProjectSettings::Current().gravity;
}

void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsWorld* world = WorldOrComplain()) {
        // The world applies the new value to every body it holds. The project settings keep
        // theirs, so a world created later starts from them again.
        world->SetGravity(gravity);
    }
}

bool Physics::QueriesHitTriggers() {
    PhysicsWorld* world = Engine::RunningSystem<PhysicsWorld>();
    return world ? world->QueriesHitTriggers() : ProjectSettings::Current().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* world = WorldOrComplain()) {
        world->SetQueriesHitTriggers(hit);
    }
}

} // namespace engine
