// AnimatorController: the state machine an Animator runs, as designer data ({"kind": "asset",
// "type": "AnimatorController"}): named parameters, and layers of states that play clips, linked by
// transitions with conditions, exit times and blend durations. Names are resolved to indices once
// (Compile), and the result is shared by every animator that plays the controller.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorControllerParameterType : int32_t { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
ENGINE_ENUM_NAMES(AnimatorControllerParameterType, {{1, "Float"}, {3, "Int"}, {4, "Bool"}, {9, "Trigger"}})

/// If / IfNot: a bool or trigger is set / not set. Greater / Less: a float or int against the
/// threshold. Equals / NotEqual: an int against the threshold (rounded to a whole number).
enum class AnimatorConditionMode : int32_t {
    If = 1,
    IfNot = 2,
    Greater = 3,
    Less = 4,
    Equals = 6,
    NotEqual = 7
};
ENGINE_ENUM_NAMES(AnimatorConditionMode,
                  {{1, "If"}, {2, "IfNot"}, {3, "Greater"}, {4, "Less"}, {6, "Equals"}, {7, "NotEqual"}})

struct AnimatorControllerParameter {
    ENGINE_STRUCT(AnimatorControllerParameter)
    static void Reflect(TypeBuilder<AnimatorControllerParameter>& t);

    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    ENGINE_STRUCT(AnimatorCondition)
    static void Reflect(TypeBuilder<AnimatorCondition>& t);

    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.f;
};

/// A transition fires when all its conditions hold and, with hasExitTime, once the source state has
/// reached its exit time. It then blends from the source to the destination over its duration.
struct AnimatorStateTransition {
    ENGINE_STRUCT(AnimatorStateTransition)
    static void Reflect(TypeBuilder<AnimatorStateTransition>& t);

    /// A state of the same layer, by name.
    std::string destinationState;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state (1 = the end of its first pass). Below 1 on a looping
    /// state, the exit point recurs on every pass; the transition may fire in the frame that passes it.
    float exitTime = 1.f;
    /// true: duration in seconds; false: in passes of the source state (its clip's length at speed 1,
    /// whatever speed it plays at).
    bool hasFixedDuration = true;
    float duration = 0.25f;
    /// Normalised time the destination starts at.
    float offset = 0.f;
    /// For transitions from any state: whether it may restart the state it leads to.
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    ENGINE_STRUCT(AnimatorState)
    static void Reflect(TypeBuilder<AnimatorState>& t);

    std::string name;
    /// May be empty: the state then animates nothing and lasts 1 s per pass.
    AssetRef<AnimationClip> clip;
    float speed = 1.f;
    /// With speedParameterActive, the float parameter named speedParameter multiplies speed.
    bool speedParameterActive = false;
    std::string speedParameter;
    std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
    ENGINE_STRUCT(AnimatorControllerLayer)
    static void Reflect(TypeBuilder<AnimatorControllerLayer>& t);

    std::string name = "Base Layer";
    /// Layers override the ones before them by their weight; the first layer's weight is always 1.
    float defaultWeight = 1.f;
    /// The state the layer starts in, by name; empty: the first state.
    std::string defaultState;
    std::vector<AnimatorState> states;
    /// Transitions checked from whatever state the layer is in, before that state's own.
    std::vector<AnimatorStateTransition> anyStateTransitions;
};

class AnimatorController final : public ScriptableObject {
    ENGINE_ASSET(AnimatorController, ScriptableObject)
public:
    static void Reflect(TypeBuilder<AnimatorController>& t);

    std::vector<AnimatorControllerParameter> m_parameters;
    std::vector<AnimatorControllerLayer> m_layers;

    /// The controller with every name resolved to an index. States, transitions and conditions of
    /// all layers sit in flat arrays; each layer and state refers to a range of them.
    struct Compiled {
        struct Parameter {
            std::string name;
            int32_t hash = 0;
            AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
            float defaultFloat = 0.f;
            int32_t defaultInt = 0;
            bool defaultBool = false;
        };
        struct Condition {
            AnimatorConditionMode mode = AnimatorConditionMode::If;
            int32_t parameter = -1;
            float threshold = 0.f;
            int32_t intThreshold = 0;
        };
        struct Transition {
            int32_t destination = -1; ///< state index; -1: broken, never fires
            uint32_t firstCondition = 0;
            uint32_t conditionCount = 0;
            bool hasExitTime = false;
            float exitTime = 1.f;
            bool hasFixedDuration = true;
            float duration = 0.f;
            float offset = 0.f;
            bool canTransitionToSelf = false;
        };
        struct State {
            std::string name;
            int32_t shortNameHash = 0;
            int32_t fullPathHash = 0;            ///< of "<layer name>.<state name>"
            const AnimationClip* clip = nullptr; ///< kept alive by the controller
            float clipLength = 0.f;              ///< seconds; 0 without a clip
            float cycleLength = 1.f; ///< seconds per pass of normalised time: the clip's length, or 1
            bool loop = false;
            float speed = 1.f;
            int32_t speedParameter = -1; ///< float parameter index, or -1
            uint32_t firstTransition = 0;
            uint32_t transitionCount = 0;
        };
        struct Layer {
            std::string name;
            float defaultWeight = 1.f;
            int32_t defaultState = -1; ///< -1: a layer without states
            uint32_t firstState = 0;
            uint32_t stateCount = 0;
            uint32_t firstAnyTransition = 0;
            uint32_t anyTransitionCount = 0;
        };

        std::vector<Parameter> parameters;
        std::vector<Layer> layers;
        std::vector<State> states;
        std::vector<Transition> transitions;
        std::vector<Condition> conditions;
        /// What was wrong in the data (each also logged once as a warning).
        std::vector<std::string> problems;

        /// Index of the parameter with that name hash, or -1.
        int32_t FindParameter(int32_t hash) const;
    };

    /// Compiles on first use and caches the result. Broken references (an unknown state or
    /// parameter, a condition that does not fit its parameter) are reported once and disable only
    /// what they belong to.
    const std::shared_ptr<const Compiled>& GetCompiled() const;
    /// Call after changing the fields of a controller that has been used: animators pick up the new
    /// version the next time they run.
    void MarkChanged() { m_compiled.reset(); }

private:
    mutable std::shared_ptr<const Compiled> m_compiled;
};

} // namespace engine
