// Animator state machine: parameters set and read by code, state queries, Play and layer weights,
// and the per-layer step that advances the current state and takes the transitions whose
// conditions and exit times hold.
#include "AnimatorRuntime.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <cmath>
#include <string>

namespace engine {

namespace {
using Compiled = AnimatorController::Compiled;
using ParamType = AnimatorControllerParameterType;

// Names the subject of a warning: "parameter 'speed'" when the caller gave a name, "parameter with
// hash 42" when it only had the number.
std::string Label(const char* kind, int32_t hash, std::string_view name) {
    return std::string(kind) +
           (name.empty() ? " with hash " + std::to_string(hash) : " '" + std::string(name) + "'");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters.

bool Animator::HasParameter(std::string_view name) const {
    const Runtime* rt = EnsureBound();
    return rt && rt->compiled->FindParameter(StringToHash(name)) >= 0;
}

// The common gate for parameter setters and getters. It binds the animator if needed, finds the
// parameter and checks its type, and returns -1 when any of these fails. A result of 0 or more
// means m_runtime can be used directly, which the callers rely on.
int32_t Animator::ParameterIndex(int32_t hash, std::string_view name, ParamType type,
                                 const char* operation) const {
    // Messages are built only when they are logged: setters run every frame.
    Runtime* rt = EnsureBound();
    if (!rt) {
        if (FirstWarning(kWarnNoController)) {
            Debug::LogWarning("Animator '" + GetGameObject().Name() + "' has no controller; " + operation +
                              " of " + Label("parameter", hash, name) + " is ignored");
        }
        return -1;
    }
    const int32_t index = rt->compiled->FindParameter(hash);
    if (index < 0) {
        if (FirstWarning(hash)) {
            Debug::LogWarning("Animator '" + GetGameObject().Name() + "': " + Label("parameter", hash, name) +
                              " does not exist");
        }
        return -1;
    }
    const ParamType actual = rt->params[static_cast<size_t>(index)].type;
    // Bools and triggers share boolValue, so either kind of call works on either. Float and int
    // live in separate fields and are not converted: SetFloat on an int parameter is refused.
    const bool boolLike = (type == ParamType::Bool || type == ParamType::Trigger) &&
                          (actual == ParamType::Bool || actual == ParamType::Trigger);
    if (actual != type && !boolLike) {
        if (FirstWarning(hash)) {
            Debug::LogWarning("Animator '" + GetGameObject().Name() + "': " + Label("parameter", hash, name) +
                              " is not of the type " + operation + " sets or reads");
        }
        return -1;
    }
    // The index serves both compiled->parameters and params, which must keep the same order.
    return index;
}

void Animator::SetFloat(int32_t hash, float value, std::string_view name) {
    const int32_t i = ParameterIndex(hash, name, ParamType::Float, "SetFloat");
    if (i >= 0) {
        m_runtime->params[static_cast<size_t>(i)].floatValue = value;
    }
}

float Animator::GetFloat(int32_t hash, std::string_view name) const {
    const int32_t i = ParameterIndex(hash, name, ParamType::Float, "GetFloat");
    // A missing or mistyped parameter reads as 0, the same as a real zero; HasParameter tells a
    // missing one apart.
    return i >= 0 ? m_runtime->params[static_cast<size_t>(i)].floatValue : 0.f;
}

void Animator::SetInteger(int32_t hash, int32_t value, std::string_view name) {
    const int32_t i = ParameterIndex(hash, name, ParamType::Int, "SetInteger");
    if (i >= 0) {
        m_runtime->params[static_cast<size_t>(i)].intValue = value;
    }
}

int32_t Animator::GetInteger(int32_t hash, std::string_view name) const {
    const int32_t i = ParameterIndex(hash, name, ParamType::Int, "GetInteger");
    return i >= 0 ? m_runtime->params[static_cast<size_t>(i)].intValue : 0;
}

void Animator::SetBool(int32_t hash, bool value, std::string_view name) {
    const int32_t i = ParameterIndex(hash, name, ParamType::Bool, "SetBool");
    if (i >= 0) {
        m_runtime->params[static_cast<size_t>(i)].boolValue = value;
    }
}

bool Animator::GetBool(int32_t hash, std::string_view name) const {
    const int32_t i = ParameterIndex(hash, name, ParamType::Bool, "GetBool");
    return i >= 0 && m_runtime->params[static_cast<size_t>(i)].boolValue;
}

// A trigger is a stored bool that stays set across frames until StartTransition uses it up or it
// is reset.
void Animator::SetTriggerValue(int32_t hash, bool value, std::string_view name) {
    const int32_t i = ParameterIndex(hash, name, ParamType::Trigger, value ? "SetTrigger" : "ResetTrigger");
    if (i >= 0) {
        m_runtime->params[static_cast<size_t>(i)].boolValue = value;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries and direct control.

AnimatorStateInfo Animator::StateInfo(int32_t state, float normalizedTime) const {
    AnimatorStateInfo info;
    // Callers pass a layer's current or next index unchecked; -1, as for next outside a
    // transition, yields the default info.
    if (state < 0) {
        return info;
    }
    const Compiled::State& s = m_runtime->compiled->states[static_cast<size_t>(state)];
    info.shortNameHash = s.shortNameHash;
    info.fullPathHash = s.fullPathHash;
    // This is the length of one pass at speed 1, so a state without a clip reports 1 s, and speed
    // does not shorten it.
    info.length = s.cycleLength;
    info.normalizedTime = normalizedTime;
    info.speed = s.speed;
    // Read live from the parameter and reported apart from speed; their product is what StateSpeed
    // returns.
    info.speedMultiplier =
        s.speedParameter >= 0 ? m_runtime->params[static_cast<size_t>(s.speedParameter)].floatValue : 1.f;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const Runtime* rt = EnsureBound();
    const Runtime::Layer* l = rt ? rt->LayerAt(layer) : nullptr;
    return l ? StateInfo(l->current, l->time) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const Runtime* rt = EnsureBound();
    const Runtime::Layer* l = rt ? rt->LayerAt(layer) : nullptr;
    return l ? StateInfo(l->next, l->nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    const Runtime* rt = EnsureBound();
    const Runtime::Layer* l = rt ? rt->LayerAt(layer) : nullptr;
    return l && l->next >= 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    PlayByHash(StringToHash(stateName), layer, normalizedTime, stateName);
}

void Animator::Play(int32_t stateNameHash, int layer, float normalizedTime) {
    PlayByHash(stateNameHash, layer, normalizedTime, {});
}

// Looks for the state in the given layer, or in all layers in order when layer is negative, and
// enters the first match. Entering is a cut: a running transition in that layer is dropped without
// a blend. Parameters, including set triggers, are left alone.
void Animator::PlayByHash(int32_t hash, int layer, float normalizedTime, std::string_view name) {
    Runtime* rt = EnsureBound();
    if (!rt) {
        if (FirstWarning(kWarnNoController)) {
            Debug::LogWarning("Animator '" + GetGameObject().Name() + "' has no controller; Play of " +
                              Label("state", hash, name) + " is ignored");
        }
        return;
    }
    const Compiled& c = *rt->compiled;
    for (size_t li = 0; li < c.layers.size(); ++li) {
        if (layer >= 0 && static_cast<size_t>(layer) != li) {
            continue;
        }
        const Compiled::Layer& cl = c.layers[li];
        for (uint32_t i = cl.firstState; i < cl.firstState + cl.stateCount; ++i) {
            // The full path, such as "Base Layer.Run", singles out one layer's state when several
            // layers use the same state name.
            if (c.states[i].shortNameHash == hash || c.states[i].fullPathHash == hash) {
                // The index is into the flat state array of all layers, which is also what
                // Layer::current holds.
                rt->layers[li].Enter(static_cast<int32_t>(i), normalizedTime);
                return;
            }
        }
    }
    if (FirstWarning(hash)) {
        Debug::LogWarning("Animator '" + GetGameObject().Name() + "': Play found no " +
                          Label("state", hash, name) +
                          (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
    }
}

int Animator::LayerCount() const {
    const Runtime* rt = EnsureBound();
    return rt ? static_cast<int>(rt->layers.size()) : 0;
}

const std::string& Animator::GetLayerName(int layer) const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string kNone;
    const Runtime* rt = EnsureBound();
    if (!rt || layer < 0 || layer >= static_cast<int>(rt->layers.size())) {
        return kNone;
    }
    return rt->compiled->layers[static_cast<size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    const Runtime* rt = EnsureBound();
    if (!rt) {
        return -1;
    }
    for (size_t i = 0; i < rt->compiled->layers.size(); ++i) {
        // The comparison is exact, and of layers with equal names the first is found.
        if (rt->compiled->layers[i].name == layerName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    const Runtime* rt = EnsureBound();
    const Runtime::Layer* l = rt ? rt->LayerAt(layer) : nullptr;
    return l ? l->weight : 0.f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    Runtime* rt = EnsureBound();
    // The first layer is refused along with indices out of range, since Evaluate plays it at full
    // weight anyway.
    if (!rt || layer <= 0 || layer >= static_cast<int>(rt->layers.size())) {
        return;
    }
    rt->layers[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// ---------------------------------------------------------------------------------------------
// The per-layer step: states, transitions and their conditions.

float Animator::Runtime::StateSpeed(const Compiled::State& s) const {
    // A speed of 2 with a parameter value of 0.5 plays at 1; a parameter of 0 halts the state, and
    // a negative product runs it backwards.
    return s.speed * (s.speedParameter >= 0 ? params[static_cast<size_t>(s.speedParameter)].floatValue : 1.f);
}

// All conditions must hold, so a transition without any passes, leaving only its exit time to
// decide. Triggers are only read here; using them up waits for StartTransition, so a transition
// that is checked but not taken costs nothing.
bool Animator::Runtime::ConditionsHold(const Compiled::Transition& t) const {
    for (uint32_t i = t.firstCondition; i < t.firstCondition + t.conditionCount; ++i) {
        const Compiled::Condition& c = compiled->conditions[i];
        const Param& p = params[static_cast<size_t>(c.parameter)];
        // Greater and Less compare ints as floats, so an int of 3 is greater than a threshold of
        // 2.5. Equals and NotEqual compare whole numbers through intThreshold.
        const float number = p.type == ParamType::Float ? p.floatValue : static_cast<float>(p.intValue);
        bool holds = false;
        switch (c.mode) {
        case AnimatorConditionMode::If:
            holds = p.boolValue;
            break;
        case AnimatorConditionMode::IfNot:
            holds = !p.boolValue;
            break;
        case AnimatorConditionMode::Greater:
            holds = number > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            holds = number < c.threshold;
            break;
        case AnimatorConditionMode::Equals:
            holds = p.intValue == c.intThreshold;
            break;
        case AnimatorConditionMode::NotEqual:
            holds = p.intValue != c.intThreshold;
            break;
        }
        if (!holds) {
            return false;
        }
    }
    return true;
}

bool Animator::Runtime::ExitTimeReached(const Layer& l, const Compiled::State& s, float exitTime) const {
    if (!s.loop || exitTime >= 1.f) {
        // Here the exit time is a plain threshold on time that keeps counting across passes: 2 on
        // a looping state means after two full passes. Once reached, it stays reached while time
        // moves forward, so conditions may come true later.
        return l.time >= exitTime;
    }
    // A looping state passes its exit point once per pass, at k + exitTime: did this frame's step
    // pass one? On the state's first check its start counts, so an exit time of 0 fires at once.
    if (l.time < l.previousTime) {
        return false;
    }
    const float from = l.previousTime - exitTime;
    const float to = l.time - exitTime;
    // With exitTime 0.75, a step from 0.70 to 0.80 gives from = -0.05 and to = 0.05; the floors
    // are -1 and 0, so it fires. The next step, 0.80 to 0.90, has both floors at 0 and does not.
    // On the first check, ceil lets a start exactly on the exit point count: from = 0 and to = 0.1
    // fire.
    return l.justEntered ? std::floor(to) >= std::ceil(from) : std::floor(to) > std::floor(from);
}

// Valid only while the layer is in a transition, as it reads l.transition. The result runs from 0
// to 1 and serves both as the blend weight in Evaluate and as the end test in AdvanceLayer.
float Animator::Runtime::TransitionProgress(const Layer& l) const {
    const Compiled::Transition& t = compiled->transitions[static_cast<size_t>(l.transition)];
    if (t.duration <= 0.f) {
        return 1.f;
    }
    // A duration in normalised time counts passes of the source state at its own length, not at the
    // speed it plays at: a state that its speed parameter has slowed to a stop must still be left.
    const float seconds = t.hasFixedDuration
                              ? t.duration
                              : t.duration * compiled->states[static_cast<size_t>(l.current)].cycleLength;
    return Mathf::Clamp01(l.transitionElapsed / seconds);
}

void Animator::Runtime::StartTransition(Layer& l, uint32_t transitionIndex) {
    const Compiled::Transition& t = compiled->transitions[transitionIndex];
    // The triggers that let it fire are used up.
    for (uint32_t i = t.firstCondition; i < t.firstCondition + t.conditionCount; ++i) {
        Param& p = params[static_cast<size_t>(compiled->conditions[i].parameter)];
        // Parameters are shared by all layers, so a trigger spent here is no longer set for a
        // layer advanced afterwards. Plain bools keep their value.
        if (p.type == ParamType::Trigger) {
            p.boolValue = false;
        }
    }
    // Without a duration the destination becomes current at once, which also spares
    // TransitionProgress a division by zero.
    if (t.duration <= 0.f) {
        l.Enter(t.destination, t.offset);
        return;
    }
    // The source stays current and keeps playing during the blend; AdvanceLayer swaps in the
    // destination when it is complete.
    l.next = t.destination;
    l.nextTime = t.offset;
    l.transition = static_cast<int32_t>(transitionIndex);
    l.transitionElapsed = 0.f;
}

// Moves one layer on by dt seconds. During a transition it advances both states and the blend;
// otherwise it looks for a transition to take, those from any state first. At most one transition
// starts per call.
void Animator::Runtime::AdvanceLayer(size_t layerIndex, float dt) {
    Layer& l = layers[layerIndex];
    if (l.current < 0) {
        return;
    }
    const Compiled::State& current = compiled->states[static_cast<size_t>(l.current)];
    l.previousTime = l.time;
    // Time is kept in passes and is not wrapped: 0.1 s at speed 2 on a 0.5 s cycle adds 0.4.
    // ExitTimeReached needs the running count, and Sample does the wrapping.
    l.time += dt * StateSpeed(current) / current.cycleLength;
    if (l.next >= 0) {
        // One transition at a time: none is checked until the blend has finished.
        const Compiled::State& next = compiled->states[static_cast<size_t>(l.next)];
        l.nextTime += dt * StateSpeed(next) / next.cycleLength;
        // The blend follows elapsed time regardless of direction, so it finishes even with a
        // negative dt or with both states halted.
        l.transitionElapsed += std::fabs(dt);
        if (TransitionProgress(l) >= 1.f) {
            // The destination carries on from the time it reached while blending, so the pose does
            // not jump. Its own transitions are first checked on the next call.
            l.Enter(l.next, l.nextTime);
            l.justEntered = false; // it has played through the blend: its start is behind it
        }
        return;
    }
    const Compiled::Layer& layer = compiled->layers[layerIndex];
    const auto fires = [&](uint32_t index, bool fromAnyState) {
        const Compiled::Transition& t = compiled->transitions[index];
        // Without the self check, an any-state transition whose condition stays true would restart
        // its destination over and over.
        if (t.destination < 0 || (fromAnyState && t.destination == l.current && !t.canTransitionToSelf)) {
            return false;
        }
        return (!t.hasExitTime || ExitTimeReached(l, current, t.exitTime)) && ConditionsHold(t);
    };
    // Wide enough to hold -1 for none as well as any uint32_t index.
    int64_t chosen = -1;
    for (uint32_t i = layer.firstAnyTransition; i < layer.firstAnyTransition + layer.anyTransitionCount;
         ++i) {
        if (fires(i, true)) {
            // The first match wins, so the order of the list is the priority among transitions.
            chosen = i;
            break;
        }
    }
    for (uint32_t i = current.firstTransition;
         chosen < 0 && i < current.firstTransition + current.transitionCount; ++i) {
        if (fires(i, false)) {
            chosen = i;
        }
    }
    // This must come after the checks, which read the flag, and before StartTransition, whose
    // immediate Enter sets it again for the new state.
    l.justEntered = false;
    if (chosen >= 0) {
        StartTransition(l, static_cast<uint32_t>(chosen));
    }
}

} // namespace engine
