// AnimatorController fields for content, and the compile step that turns names into indices.
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimatorHash.h"
#include "engine/core/Debug.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

// All three defaults are registered whatever the type, and Bind copies them all into the runtime
// parameter.
void AnimatorControllerParameter::Reflect(TypeBuilder<AnimatorControllerParameter>& t) {
    t.Field("name", &AnimatorControllerParameter::name)
        .Field("type", &AnimatorControllerParameter::type)
        .Field("defaultFloat", &AnimatorControllerParameter::defaultFloat)
        .Field("defaultInt", &AnimatorControllerParameter::defaultInt)
        .Field("defaultBool", &AnimatorControllerParameter::defaultBool);
}

void AnimatorCondition::Reflect(TypeBuilder<AnimatorCondition>& t) {
    t.Field("mode", &AnimatorCondition::mode)
        .Field("parameter", &AnimatorCondition::parameter)
        .Field("threshold", &AnimatorCondition::threshold);
}

void AnimatorStateTransition::Reflect(TypeBuilder<AnimatorStateTransition>& t) {
    t.Field("destinationState", &AnimatorStateTransition::destinationState)
        .Field("conditions", &AnimatorStateTransition::conditions)
        .Field("hasExitTime", &AnimatorStateTransition::hasExitTime)
        .Field("exitTime", &AnimatorStateTransition::exitTime)
        .Field("hasFixedDuration", &AnimatorStateTransition::hasFixedDuration)
        .Field("duration", &AnimatorStateTransition::duration)
        .Field("offset", &AnimatorStateTransition::offset)
        .Field("canTransitionToSelf", &AnimatorStateTransition::canTransitionToSelf);
}

void AnimatorState::Reflect(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("speedParameterActive", &AnimatorState::speedParameterActive)
        .Field("speedParameter", &AnimatorState::speedParameter)
        .Field("transitions", &AnimatorState::transitions);
}

void AnimatorControllerLayer::Reflect(TypeBuilder<AnimatorControllerLayer>& t) {
    t.Field("name", &AnimatorControllerLayer::name)
        .Field("defaultWeight", &AnimatorControllerLayer::defaultWeight)
        .Field("defaultState", &AnimatorControllerLayer::defaultState)
        .Field("states", &AnimatorControllerLayer::states)
        .Field("anyStateTransitions", &AnimatorControllerLayer::anyStateTransitions);
}

void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
    t.Field("m_parameters", &AnimatorController::m_parameters)
        .Field("m_layers", &AnimatorController::m_layers);
}

// Also called while the list is still being filled, where it sees only the parameters added so
// far; GetCompiled detects duplicates that way.
int32_t AnimatorController::Compiled::FindParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].hash == hash) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

namespace {

using Compiled = AnimatorController::Compiled;

const char* TypeName(AnimatorControllerParameterType type) {
    switch (type) {
    case AnimatorControllerParameterType::Float:
        return "float";
    case AnimatorControllerParameterType::Int:
        return "int";
    case AnimatorControllerParameterType::Bool:
        return "bool";
    case AnimatorControllerParameterType::Trigger:
        return "trigger";
    }
    return "unknown";
}

// Bools and triggers can only be tested for set or not set, floats only for greater or less, and
// ints for order and equality. A mode outside the enum fits nothing.
bool ModeFits(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
    using T = AnimatorControllerParameterType;
    switch (mode) {
    case AnimatorConditionMode::If:
    case AnimatorConditionMode::IfNot:
        return type == T::Bool || type == T::Trigger;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
        return type == T::Float || type == T::Int;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual:
        return type == T::Int;
    }
    return false;
}

// Returns an index into c.states, not one relative to the layer: with firstState 3, a match on the
// layer's second state gives 4. Among equal names the first wins. The layer's stateCount must
// already be set, or nothing is found.
int32_t FindStateInLayer(const Compiled& c, const Compiled::Layer& layer, const std::string& name) {
    for (uint32_t i = 0; i < layer.stateCount; ++i) {
        if (c.states[layer.firstState + i].name == name) {
            return static_cast<int32_t>(layer.firstState + i);
        }
    }
    return -1;
}

// Appends one transition and its conditions to the shared lists. A faulty transition is still
// appended, with destination -1, and the problem is noted for GetCompiled to log. The layer's
// states must all be compiled before this runs, since the destination is looked up among them.
void CompileTransition(Compiled& c, const Compiled::Layer& layer, const AnimatorStateTransition& from,
                       const std::string& sourceName) {
    Compiled::Transition t;
    t.destination = FindStateInLayer(c, layer, from.destinationState);
    if (t.destination < 0) {
        c.problems.push_back("the transition from " + sourceName + " leads to '" + from.destinationState +
                             "', which is not a state of layer '" + layer.name + "'");
    }
    // Conditions of all transitions share one list; each transition remembers where its run starts
    // and how long it is.
    t.firstCondition = static_cast<uint32_t>(c.conditions.size());
    for (const AnimatorCondition& condition : from.conditions) {
        Compiled::Condition cc;
        cc.mode = condition.mode;
        cc.threshold = condition.threshold;
        // Rounds to the nearest whole number with halves going away from zero, so 2.5 becomes 3
        // and -2.5 becomes -3.
        cc.intThreshold = static_cast<int32_t>(std::lround(condition.threshold));
        cc.parameter = c.FindParameter(AnimatorNameHash(condition.parameter));
        if (cc.parameter < 0) {
            c.problems.push_back("a condition of the transition from " + sourceName + " to '" +
                                 from.destinationState + "' uses the parameter '" + condition.parameter +
                                 "', which is not declared");
            // One unusable condition disables the whole transition; leaving out just that
            // condition would let the transition fire on fewer tests than it lists. The loop goes
            // on, so further problems are reported too.
            t.destination = -1;
        } else if (!ModeFits(cc.mode, c.parameters[static_cast<size_t>(cc.parameter)].type)) {
            c.problems.push_back("a condition of the transition from " + sourceName + " to '" +
                                 from.destinationState + "' cannot test the " +
                                 TypeName(c.parameters[static_cast<size_t>(cc.parameter)].type) +
                                 " parameter '" + condition.parameter + "' that way");
            t.destination = -1;
        }
        c.conditions.push_back(cc);
    }
    t.conditionCount = static_cast<uint32_t>(c.conditions.size()) - t.firstCondition;
    t.hasExitTime = from.hasExitTime;
    // A negative exit time counts as 0, as does a negative duration below; the offset is passed on
    // unchanged.
    t.exitTime = std::max(0.f, from.exitTime);
    t.hasFixedDuration = from.hasFixedDuration;
    t.duration = from.duration > 0.f ? from.duration : 0.f;
    t.offset = from.offset;
    t.canTransitionToSelf = from.canTransitionToSelf;
    c.transitions.push_back(t);
}

} // namespace

// Compiles on the first call and returns the stored result for as long as m_compiled is set, so
// edits to the parameters or layers do not show up until then. Parameters are compiled before
// layers because conditions and speed parameters are resolved to indices in that list.
// Animator::EnsureBound compares the returned pointer to notice a new compilation.
const std::shared_ptr<const AnimatorController::Compiled>& AnimatorController::GetCompiled() const {
    if (m_compiled) {
        return m_compiled;
    }
    auto c = std::make_shared<Compiled>();

    for (const AnimatorControllerParameter& p : m_parameters) {
        const int32_t hash = AnimatorNameHash(p.name);
        if (p.name.empty()) {
            c->problems.push_back("a parameter has no name");
            continue;
        }
        // A repeated or nameless parameter is left out, so compiled indices can differ from
        // positions in m_parameters.
        if (c->FindParameter(hash) >= 0) {
            c->problems.push_back("the parameter '" + p.name + "' is declared twice; the first one counts");
            continue;
        }
        c->parameters.push_back({p.name, hash, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    }

    for (size_t li = 0; li < m_layers.size(); ++li) {
        const AnimatorControllerLayer& from = m_layers[li];
        Compiled::Layer layer;
        layer.name = from.name;
        // The first layer has full weight whatever its data says; for later ones the value is
        // limited, so 1.5 becomes 1.
        layer.defaultWeight = li == 0 ? 1.f : Mathf::Clamp01(from.defaultWeight);
        layer.firstState = static_cast<uint32_t>(c->states.size());
        for (const AnimatorState& s : from.states) {
            Compiled::State state;
            state.name = s.name;
            state.shortNameHash = AnimatorNameHash(s.name);
            state.fullPathHash = AnimatorNameHash(from.name + "." + s.name);
            // Borrowed from the state's asset reference; the compiled state does not own the clip.
            state.clip = s.clip.get();
            state.clipLength = state.clip ? state.clip->Length() : 0.f;
            // A state with no clip, or with a clip of length 0, gets a one-second cycle, so the
            // cycle length is always positive. clipLength still keeps the 0.
            state.cycleLength = state.clipLength > 0.f ? state.clipLength : 1.f;
            state.loop = state.clip && state.clip->m_loop;
            state.speed = s.speed;
            // Looks only at earlier states of this layer; the new one is not in the list yet and
            // cannot match itself. A duplicate is reported once but still added, because the
            // transition pass below pairs from.states[i] with compiled state firstState + i.
            for (uint32_t i = layer.firstState; i < c->states.size(); ++i) {
                if (c->states[i].name == s.name) {
                    c->problems.push_back("layer '" + from.name + "' has two states named '" + s.name +
                                          "'; names find the first");
                    break;
                }
            }
            if (s.speedParameterActive) {
                // The index stays only if the parameter exists and is a float; -1 means that no
                // parameter scales the state's speed.
                state.speedParameter = c->FindParameter(AnimatorNameHash(s.speedParameter));
                if (state.speedParameter < 0 ||
                    c->parameters[static_cast<size_t>(state.speedParameter)].type !=
                        AnimatorControllerParameterType::Float) {
                    c->problems.push_back(
                        "the speed parameter '" + s.speedParameter + "' of state '" + s.name +
                        "' is not a declared float parameter; the state plays at its own speed");
                    state.speedParameter = -1;
                }
            }
            c->states.push_back(std::move(state));
        }
        // Set before the default state is looked up, as FindStateInLayer searches just this many
        // states.
        layer.stateCount = static_cast<uint32_t>(c->states.size()) - layer.firstState;
        if (layer.stateCount > 0) {
            // An empty name selects the layer's first state, and an unknown one falls back to it
            // after a warning. A layer without states skips this and keeps the initial
            // defaultState.
            layer.defaultState = from.defaultState.empty() ? static_cast<int32_t>(layer.firstState)
                                                           : FindStateInLayer(*c, layer, from.defaultState);
            if (layer.defaultState < 0) {
                c->problems.push_back("the default state '" + from.defaultState +
                                      "' is not a state of layer '" + from.name +
                                      "'; the first state is used");
                layer.defaultState = static_cast<int32_t>(layer.firstState);
            }
        }
        // Transitions second: their destinations may be any state of the layer.
        for (uint32_t i = 0; i < layer.stateCount; ++i) {
            const AnimatorState& s = from.states[i];
            // The reference stays valid through the loop body, since compiling transitions adds
            // nothing to c->states.
            Compiled::State& state = c->states[layer.firstState + i];
            state.firstTransition = static_cast<uint32_t>(c->transitions.size());
            for (const AnimatorStateTransition& t : s.transitions) {
                CompileTransition(*c, layer, t, "'" + s.name + "'");
            }
            state.transitionCount = static_cast<uint32_t>(c->transitions.size()) - state.firstTransition;
        }
        // Any-state transitions follow those of the layer's own states in the same list, as a run
        // of their own.
        layer.firstAnyTransition = static_cast<uint32_t>(c->transitions.size());
        for (const AnimatorStateTransition& t : from.anyStateTransitions) {
            CompileTransition(*c, layer, t, "any state");
        }
        layer.anyTransitionCount = static_cast<uint32_t>(c->transitions.size()) - layer.firstAnyTransition;
        c->layers.push_back(std::move(layer));
    }

    const std::string who =
        "AnimatorController '" + (Path().empty() ? std::string("(made in code)") : Path()) + "': ";
    // Logged here, once per compilation; calls that return the stored result do not repeat the
    // warnings.
    for (const std::string& problem : c->problems) {
        Debug::LogWarning(who + problem);
    }
    // Stored only when complete, and as a pointer to const: animators that share the controller
    // read the same data and keep their changing values in their own runtimes.
    m_compiled = std::move(c);
    return m_compiled;
}

} // namespace engine
