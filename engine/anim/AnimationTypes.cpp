/*
 * Adds the animation clip, controller and component classes to TypeRegistry; RegisterEngineTypes
 * calls it with the other modules' functions.
 */
#include "engine/anim/AnimationTypes.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Reflection.h"

namespace engine {

void RegisterAnimationTypes() {
    TypeRegistry::Register<AnimationClip>();
    TypeRegistry::Register<AnimatorController>();
    TypeRegistry::Register<Animator>();
}

} // namespace engine
