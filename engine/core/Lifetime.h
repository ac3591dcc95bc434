// Creating and removing objects: Instantiate copies a template or a live object into the scene
// (remapping references inside the copy to the copy) and runs Awake/OnEnable of its active
// components before it returns; Destroy takes effect at the end of the frame.
#pragma once

#include "engine/core/Math.h"

#include <memory>

namespace engine {

class Object;
class GameObject;
class Prefab;
class Transform;

/// A copy under parent (or at the scene root) with the original's local pose.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// A copy at a world position and rotation, under parent (or at the scene root).
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// Copies of a template; null (with an error) for a template that failed to load.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// Copies a tree without running any hook and without placing it in a scene (templates, tools).
std::unique_ptr<GameObject> CloneDetached(const GameObject& original);

/// Removes a scene object (with its children) or a component at the end of the frame, or once
/// delay seconds of scaled time have passed. Until then it keeps working.
void Destroy(Object* object, float delay = 0.f);
/// Removes at once, with OnDisable and OnDestroy. Never call it on an object whose hook is running.
void DestroyImmediate(Object* object);
/// Keeps a root object (and its children) when the active scene is replaced.
void DontDestroyOnLoad(GameObject* object);

} // namespace engine
