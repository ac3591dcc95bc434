// Animator pose: samples the clips of each layer's current and next state into buffers sized at
// binding, blends them by transition progress and layer weight over the rest pose, and writes the
// result to the bound transforms and fields.
#include "AnimatorRuntime.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

#include <utility>

namespace engine {

// Overwrites in pose just the channels this state's clip has curves for, so the caller decides
// what the rest hold by filling pose beforehand. Position, scale and field values go straight in.
// Rotation components are first gathered in the scratch buffers, because a rotation can only be
// built once its curves have all been read.
void Animator::Runtime::Sample(int32_t state, float normalizedTime, Pose& pose) {
    const int32_t clipIndex = stateClip[static_cast<size_t>(state)];
    if (clipIndex < 0) {
        // A state without a bound clip leaves pose as it came in, so the layers below show
        // through.
        return;
    }
    const Compiled::State& s = compiled->states[static_cast<size_t>(state)];
    const BoundClip& clip = clips[static_cast<size_t>(clipIndex)];
    // At normalised time 2.25 with a 2 s clip, a looping state samples at 0.25 * 2 = 0.5 s, while
    // a non-looping one is held at its end, 2 s.
    const float pass = s.loop ? Mathf::Repeat(normalizedTime, 1.f) : Mathf::Clamp01(normalizedTime);
    const float clipTime = pass * s.clipLength;

    // Rotation channels a clip leaves out come from the rest pose captured at binding.
    for (uint32_t i = clip.firstRotationTarget; i < clip.firstRotationTarget + clip.rotationTargetCount;
         ++i) {
        const uint32_t t = rotationTargets[i];
        eulerScratch[t] = transforms[t].defaultEuler;
        quaternionScratch[t] = transforms[t].defaultRotation;
        rotationKind[t] = 0;
    }
    for (uint32_t i = clip.firstCurve; i < clip.firstCurve + clip.curveCount; ++i) {
        const BoundCurve& b = curves[i];
        const float v = b.curve->Evaluate(clipTime);
        const int ch = static_cast<int>(b.channel);
        switch (b.channel) {
        case Channel::PositionX:
        case Channel::PositionY:
        case Channel::PositionZ:
            // The channel number doubles as the axis index because PositionX is the first
            // enumerator, 0. Euler and scale subtract their own X channel instead, so the X, Y, Z
            // order in AnimatorChannel must stay.
            pose.position[b.target][ch] = v;
            break;
        case Channel::EulerX:
        case Channel::EulerY:
        case Channel::EulerZ:
            eulerScratch[b.target][ch - static_cast<int>(Channel::EulerX)] = v;
            rotationKind[b.target] |= 1;
            break;
        case Channel::QuaternionX:
            quaternionScratch[b.target].x = v;
            rotationKind[b.target] |= 2;
            break;
        case Channel::QuaternionY:
            quaternionScratch[b.target].y = v;
            rotationKind[b.target] |= 2;
            break;
        case Channel::QuaternionZ:
            quaternionScratch[b.target].z = v;
            rotationKind[b.target] |= 2;
            break;
        case Channel::QuaternionW:
            quaternionScratch[b.target].w = v;
            rotationKind[b.target] |= 2;
            break;
        case Channel::ScaleX:
        case Channel::ScaleY:
        case Channel::ScaleZ:
            pose.scale[b.target][ch - static_cast<int>(Channel::ScaleX)] = v;
            break;
        case Channel::Field:
            pose.fields[b.target] = v;
            break;
        }
    }
    for (uint32_t i = clip.firstRotationTarget; i < clip.firstRotationTarget + clip.rotationTargetCount;
         ++i) {
        const uint32_t t = rotationTargets[i];
        // Euler curves win when a clip has both kinds for one target. Quaternion components are
        // interpolated separately and need not have unit length, hence the normalising.
        pose.rotation[t] =
            (rotationKind[t] & 1) ? Quat::Euler(eulerScratch[t]) : Quat::Normalized(quaternionScratch[t]);
    }
}

// Moves into towards other by t: 0 leaves it as it is, 1 reaches other. Both poses must have the
// same buffer sizes, and t is not clamped here.
void Animator::Runtime::Blend(Pose& into, const Pose& other, float t) {
    for (size_t i = 0; i < into.position.size(); ++i) {
        into.position[i] += (other.position[i] - into.position[i]) * t;
        into.scale[i] += (other.scale[i] - into.scale[i]) * t;
        into.rotation[i] = Quat::Slerp(into.rotation[i], other.rotation[i], t);
    }
    for (size_t i = 0; i < into.fields.size(); ++i) {
        into.fields[i] += (other.fields[i] - into.fields[i]) * t;
    }
}

void Animator::Runtime::Evaluate() {
    if (transforms.empty() && fields.empty()) {
        return;
    }
    // Every bound channel starts from the rest pose: a channel no playing state animates returns to it.
    for (size_t i = 0; i < transforms.size(); ++i) {
        accumulated.position[i] = transforms[i].defaultPosition;
        accumulated.rotation[i] = transforms[i].defaultRotation;
        accumulated.scale[i] = transforms[i].defaultScale;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        accumulated.fields[i] = fields[i].defaultValue;
    }
    for (size_t li = 0; li < layers.size(); ++li) {
        const Layer& l = layers[li];
        // The first layer counts as full weight whatever its stored weight says, so the rest pose
        // is never mixed into what it animates.
        const float weight = li == 0 ? 1.f : l.weight;
        if (l.current < 0 || weight <= 0.f) {
            continue;
        }
        // Copies between buffers of equal size reuse their storage.
        sampleA = accumulated;
        Sample(l.current, l.time, sampleA);
        if (l.next >= 0) {
            sampleB = accumulated;
            Sample(l.next, l.nextTime, sampleB);
            // Both samples start from the same accumulated pose, so a channel that neither clip
            // animates is equal in both and survives the blend unchanged.
            Blend(sampleA, sampleB, TransitionProgress(l));
        }
        if (weight >= 1.f) {
            // At full weight sampleA already is the complete result. Swapping hands it over
            // without a copy, and the old contents left in sampleA are overwritten by the next
            // layer.
            std::swap(accumulated, sampleA);
        } else {
            // With weight 0.25, a value of 2 from the layers below and 6 from this layer gives 3.
            Blend(accumulated, sampleA, weight);
        }
    }
    Write();
}

void Animator::Runtime::Write() const {
    // The axes in mask take the pose's value, the others keep the transform's.
    const auto masked = [](const Vector3& current, const Vector3& pose, uint8_t mask) {
        Vector3 v = current;
        for (int axis = 0; axis < 3; ++axis) {
            // A mask of 5 (binary 101) takes x and z from the pose and leaves y to whatever else
            // moves the transform.
            if (mask & (1u << axis)) {
                v[axis] = pose[axis];
            }
        }
        return v;
    };
    for (size_t i = 0; i < transforms.size(); ++i) {
        const TransformTarget& target = transforms[i];
        Transform* t = target.transform.Get();
        // A target that no longer resolves is skipped, and the remaining ones are still written.
        if (!t) {
            continue;
        }
        if (target.positionMask) {
            const Vector3 p = masked(t->LocalPosition(), accumulated.position[i], target.positionMask);
            // The setter is called only when the value differs, so a pose at rest does not touch
            // the transform each frame.
            if (p != t->LocalPosition()) {
                t->SetLocalPosition(p);
            }
        }
        if (target.rotationBound && accumulated.rotation[i] != t->LocalRotation()) {
            t->SetLocalRotation(accumulated.rotation[i]);
        }
        if (target.scaleMask) {
            const Vector3 s = masked(t->LocalScale(), accumulated.scale[i], target.scaleMask);
            if (s != t->LocalScale()) {
                t->SetLocalScale(s);
            }
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldTarget& target = fields[i];
        Component* c = target.component.Get();
        if (!c) {
            continue;
        }
        // The component is first converted to the class that registered the field, since Ptr works
        // from that class's address. The index then steps in whole floats, so the field must be
        // stored as consecutive floats.
        float* value = static_cast<float*>(target.field->Ptr(target.owner->fromComponent(c))) + target.index;
        *value = accumulated.fields[i];
    }
}

} // namespace engine
