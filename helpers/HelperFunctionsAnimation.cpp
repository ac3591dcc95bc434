// The animation-state-machine queries of HelperFunctions, used by windows that animate through an
// Animator to learn whether their opening or closing has finished.
#include "helpers/HelperFunctions.h"

#include "engine/anim/Animator.h"

namespace helpers {

bool HelperFunctions::IsAnimatorPlaying(const engine::Animator* animator, std::string_view idleStateName,
                                        int layer) {
    if (!animator) {
        return false;
    }
    const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(layer);
    if (info.IsName(idleStateName) && !animator->IsInTransition(layer)) {
        return false;
    }
    return info.shortNameHash != 0 || info.fullPathHash != 0 || info.length != 0.f;
}

bool HelperFunctions::IsAnimatorAtClipEnd(const engine::Animator* animator, int layer) {
    if (!animator) {
        return false;
    }
    return animator->GetCurrentAnimatorStateInfo(layer).normalizedTime >= 0.999f &&
           !animator->IsInTransition(layer);
}

} // namespace helpers
