// What an Animator holds while it plays a controller: the state machine's parameter values and
// layer states, the bindings of clip curves to transforms and component fields below the animator,
// and the pose buffers evaluation runs on (sized at binding, so a frame allocates nothing).
// Internal to engine/anim.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// What one bound curve writes.
enum class AnimatorChannel : uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    EulerX,
    EulerY,
    EulerZ,
    QuaternionX,
    QuaternionY,
    QuaternionZ,
    QuaternionW,
    ScaleX,
    ScaleY,
    ScaleZ,
    Field,
};

struct Animator::Runtime {
    using Compiled = AnimatorController::Compiled;
    using ParamType = AnimatorControllerParameterType;
    using Channel = AnimatorChannel;

    // The state machine (AnimatorStateMachine.cpp): the controller it runs, parameter values and
    // what each layer plays.
    struct Param {
        ParamType type = ParamType::Float;
        float floatValue = 0.f;
        int32_t intValue = 0;
        bool boolValue = false; ///< bools and triggers
    };
    struct Layer {
        int32_t current = -1; ///< state index, -1: the layer has no states
        float time = 0.f;     ///< normalised time of the current state
        float previousTime = 0.f;
        bool justEntered = true; ///< the current state has not been checked for transitions yet
        int32_t next = -1;       ///< destination while in a transition
        float nextTime = 0.f;
        int32_t transition = -1;
        float transitionElapsed = 0.f; ///< seconds of animator time since the blend began
        float weight = 1.f;

        /// Makes state the current one at a normalised time, ending any transition.
        void Enter(int32_t state, float normalizedTime) {
            current = state;
            time = normalizedTime;
            previousTime = normalizedTime;
            justEntered = true;
            next = -1;
            transition = -1;
        }
    };

    AssetRef<AnimatorController> controller;
    std::shared_ptr<const Compiled> compiled;
    std::vector<Param> params;
    std::vector<Layer> layers;

    /// The layer at index, or null when there is no such layer.
    const Layer* LayerAt(int index) const {
        return index >= 0 && index < static_cast<int>(layers.size()) ? &layers[static_cast<size_t>(index)]
                                                                     : nullptr;
    }
    float StateSpeed(const Compiled::State& s) const;
    bool ConditionsHold(const Compiled::Transition& t) const;
    bool ExitTimeReached(const Layer& l, const Compiled::State& s, float exitTime) const;
    float TransitionProgress(const Layer& l) const;
    void AdvanceLayer(size_t layerIndex, float dt);
    void StartTransition(Layer& l, uint32_t transitionIndex);

    // Bindings (AnimatorBinding.cpp, made once per controller by Animator::Bind): what each clip
    // curve writes, and the rest pose of every bound transform and field.
    struct TransformTarget {
        Ref<Transform> transform;
        Vector3 defaultPosition{0.f};
        Quaternion defaultRotation = Quat::Identity();
        Vector3 defaultEuler{0.f};
        Vector3 defaultScale{1.f};
        uint8_t positionMask = 0; ///< bit per axis that some clip animates
        uint8_t scaleMask = 0;
        bool rotationBound = false;
    };
    struct FieldTarget {
        Ref<Component> component;
        const TypeInfo* owner = nullptr; ///< the class that registered the field
        const FieldInfo* field = nullptr;
        int index = 0; ///< float within the field
        float defaultValue = 0.f;
    };
    struct BoundCurve {
        const AnimationCurve* curve = nullptr;
        uint32_t target = 0; ///< transform or field target index
        Channel channel = Channel::Field;
    };
    /// The curves of one clip, and the transform targets whose rotation it animates.
    struct BoundClip {
        const AnimationClip* clip = nullptr;
        uint32_t firstCurve = 0;
        uint32_t curveCount = 0;
        uint32_t firstRotationTarget = 0;
        uint32_t rotationTargetCount = 0;
    };

    std::vector<TransformTarget> transforms;
    std::vector<FieldTarget> fields;
    std::vector<BoundCurve> curves;
    std::vector<BoundClip> clips;
    std::vector<uint32_t> rotationTargets;
    std::vector<int32_t> stateClip; ///< per compiled state: index into clips, or -1

    // The pose (AnimatorPose.cpp): buffers sized at binding, sampled, blended and written each frame.
    struct Pose {
        std::vector<Vector3> position;
        std::vector<Quaternion> rotation;
        std::vector<Vector3> scale;
        std::vector<float> fields;
    };

    Pose accumulated;
    Pose sampleA;
    Pose sampleB;
    // Per transform target, scratch of one sample's rotation channels.
    std::vector<Vector3> eulerScratch;
    std::vector<Quaternion> quaternionScratch;
    std::vector<uint8_t> rotationKind; ///< 1: from Euler angles, 2: from quaternion components

    /// Overwrites the channels the state's clip animates; the others keep what pose holds.
    void Sample(int32_t state, float normalizedTime, Pose& pose);
    static void Blend(Pose& into, const Pose& other, float t);
    void Evaluate();
    void Write() const;
};

} // namespace engine
