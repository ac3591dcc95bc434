// Makes the animation classes (Animator, AnimatorController, AnimationClip) known to content by name.
#pragma once

namespace engine {
void RegisterAnimationTypes();
}
