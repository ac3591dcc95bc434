// Animator: binding of clip curves to objects and fields (once per controller), the per-layer state
// machine, and pose evaluation. Evaluation runs on buffers sized at binding time, so a frame
// allocates nothing.
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using Compiled = AnimatorController::Compiled;
using ParamType = AnimatorControllerParameterType;

/// What one bound curve writes.
enum class Channel : uint8_t {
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

bool ParseTransformProperty(std::string_view property, Channel& channel) {
    struct Entry {
        std::string_view name;
        Channel channel;
    };
    static constexpr Entry kEntries[] = {
        {"localPosition.x", Channel::PositionX},   {"localPosition.y", Channel::PositionY},
        {"localPosition.z", Channel::PositionZ},   {"localEulerAngles.x", Channel::EulerX},
        {"localEulerAngles.y", Channel::EulerY},   {"localEulerAngles.z", Channel::EulerZ},
        {"localRotation.x", Channel::QuaternionX}, {"localRotation.y", Channel::QuaternionY},
        {"localRotation.z", Channel::QuaternionZ}, {"localRotation.w", Channel::QuaternionW},
        {"localScale.x", Channel::ScaleX},         {"localScale.y", Channel::ScaleY},
        {"localScale.z", Channel::ScaleZ},
    };
    for (const Entry& e : kEntries) {
        if (e.name == property) {
            channel = e.channel;
            return true;
        }
    }
    return false;
}

/// Index of a float inside a field of the given kind, from the suffix after the field name
/// ("" for a float, "x".."w" for vectors, "r".."a" for colours); -1 when the two do not fit.
int FloatIndexInField(ValueKind kind, std::string_view suffix) {
    const auto indexOf = [&](std::string_view letters, int count) {
        if (suffix.size() != 1) {
            return -1;
        }
        const size_t i = letters.find(suffix[0]);
        return i != std::string_view::npos && static_cast<int>(i) < count ? static_cast<int>(i) : -1;
    };
    switch (kind) {
    case ValueKind::Float:
        return suffix.empty() ? 0 : -1;
    case ValueKind::Vector2:
        return indexOf("xy", 2);
    case ValueKind::Vector3:
        return indexOf("xyz", 3);
    case ValueKind::Vector4:
        return indexOf("xyzw", 4);
    case ValueKind::Color:
        return indexOf("rgba", 4);
    default:
        return -1;
    }
}

std::string ClipName(const AnimationClip& clip) {
    return clip.path().empty() ? "(made in code)" : clip.path();
}

} // namespace

struct Animator::Runtime {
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
    struct Pose {
        std::vector<Vector3> position;
        std::vector<Quaternion> rotation;
        std::vector<Vector3> scale;
        std::vector<float> fields;
    };

    AssetRef<AnimatorController> controller;
    std::shared_ptr<const Compiled> compiled;
    std::vector<Param> params;
    std::vector<Layer> layers;

    std::vector<TransformTarget> transforms;
    std::vector<FieldTarget> fields;
    std::vector<BoundCurve> curves;
    std::vector<BoundClip> clips;
    std::vector<uint32_t> rotationTargets;
    std::vector<int32_t> stateClip; ///< per compiled state: index into clips, or -1

    Pose accumulated;
    Pose sampleA;
    Pose sampleB;
    // Per transform target, scratch of one sample's rotation channels.
    std::vector<Vector3> eulerScratch;
    std::vector<Quaternion> quaternionScratch;
    std::vector<uint8_t> rotationKind; ///< 1: from Euler angles, 2: from quaternion components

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
    /// Overwrites the channels the state's clip animates; the others keep what pose holds.
    void Sample(int32_t state, float normalizedTime, Pose& pose);
    static void Blend(Pose& into, const Pose& other, float t);
    void Evaluate();
    void Write() const;
};

// ---------------------------------------------------------------------------------------------
// Content, lifecycle, registration.

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("m_controller", &Animator::m_controller)
        .Field("m_speed", &Animator::m_speed)
        .Field("m_updateMode", &Animator::m_updateMode);
}

Animator::Animator() = default;

Animator::~Animator() {
    if (AnimationSystem* system = AnimationSystem::Current(); system && m_systemIndex >= 0) {
        system->Remove(*this);
    }
}

void Animator::OnEnable() {
    AnimationSystem* system = AnimationSystem::Current();
    if (!system) {
        if (FirstWarning(kWarnNoSystem)) {
            Debug::LogWarning("Animator '" + gameObject().name() +
                              "': no AnimationSystem is running, so it will not play; add one with "
                              "engine.AddSystem(std::make_unique<AnimationSystem>())");
        }
        return;
    }
    system->Add(*this);
}

void Animator::OnDisable() {
    if (AnimationSystem* system = AnimationSystem::Current(); system && m_systemIndex >= 0) {
        system->Remove(*this);
    }
}

void Animator::OnDestroy() {
    OnDisable();
}

bool Animator::FirstWarning(int32_t key) const {
    // Grows only when something is wrong, so a per-frame call with a bad name logs once.
    if (std::find(m_warned.begin(), m_warned.end(), key) != m_warned.end()) {
        return false;
    }
    m_warned.push_back(key);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Binding.

Animator::Runtime* Animator::EnsureBound() const {
    const AnimatorController* wanted = m_controller.get();
    if (!wanted) {
        m_runtime.reset();
        return nullptr;
    }
    if (!m_runtime || m_runtime->controller.get() != wanted || m_runtime->compiled != wanted->GetCompiled()) {
        Bind();
    }
    return m_runtime.get();
}

void Animator::Rebind() {
    m_runtime.reset();
    EnsureBound();
}

void Animator::Bind() const {
    m_runtime = std::make_unique<Runtime>();
    Runtime& rt = *m_runtime;
    rt.controller = m_controller;
    rt.compiled = m_controller->GetCompiled();
    const Compiled& c = *rt.compiled;

    rt.params.reserve(c.parameters.size());
    for (const Compiled::Parameter& p : c.parameters) {
        rt.params.push_back({p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    }
    rt.layers.resize(c.layers.size());
    for (size_t i = 0; i < c.layers.size(); ++i) {
        Runtime::Layer& layer = rt.layers[i];
        layer.current = c.layers[i].defaultState;
        layer.weight = c.layers[i].defaultWeight;
    }

    const std::string who = "Animator '" + gameObject().name() + "': clip '";
    Transform& root = transform();
    const auto transformTarget = [&rt](Transform& t) {
        for (size_t i = 0; i < rt.transforms.size(); ++i) {
            if (rt.transforms[i].transform.Get() == &t) {
                return static_cast<uint32_t>(i);
            }
        }
        Runtime::TransformTarget target;
        target.transform = &t;
        target.defaultPosition = t.GetLocalPosition();
        target.defaultRotation = t.GetLocalRotation();
        target.defaultEuler = t.GetLocalEulerAngles();
        target.defaultScale = t.GetLocalScale();
        rt.transforms.push_back(target);
        return static_cast<uint32_t>(rt.transforms.size() - 1);
    };

    rt.stateClip.assign(c.states.size(), -1);
    for (size_t si = 0; si < c.states.size(); ++si) {
        const AnimationClip* clip = c.states[si].clip;
        if (!clip) {
            continue;
        }
        // States that share a clip share its bindings.
        for (size_t k = 0; k < rt.clips.size(); ++k) {
            if (rt.clips[k].clip == clip) {
                rt.stateClip[si] = static_cast<int32_t>(k);
                break;
            }
        }
        if (rt.stateClip[si] >= 0) {
            continue;
        }
        Runtime::BoundClip bound;
        bound.clip = clip;
        bound.firstCurve = static_cast<uint32_t>(rt.curves.size());
        bound.firstRotationTarget = static_cast<uint32_t>(rt.rotationTargets.size());
        for (const ClipCurve& curve : clip->m_curves) {
            Transform* t = root.Find(curve.path);
            if (!t) {
                Debug::LogWarning(who + ClipName(*clip) + "' animates '" + curve.path +
                                  "', which is not an object below it; the curve is skipped");
                continue;
            }
            Runtime::BoundCurve b;
            b.curve = &curve.curve;
            if (curve.component.empty()) {
                if (!ParseTransformProperty(curve.property, b.channel)) {
                    Debug::LogWarning(who + ClipName(*clip) + "' animates the transform property '" +
                                      curve.property + "', which does not exist; the curve is skipped");
                    continue;
                }
                b.target = transformTarget(*t);
                Runtime::TransformTarget& target = rt.transforms[b.target];
                const int ch = static_cast<int>(b.channel);
                if (b.channel <= Channel::PositionZ) {
                    target.positionMask |= static_cast<uint8_t>(1u << ch);
                } else if (b.channel >= Channel::ScaleX) {
                    target.scaleMask |= static_cast<uint8_t>(1u << (ch - static_cast<int>(Channel::ScaleX)));
                } else {
                    target.rotationBound = true;
                    const uint32_t* begin = rt.rotationTargets.data() + bound.firstRotationTarget;
                    const uint32_t* end = rt.rotationTargets.data() + rt.rotationTargets.size();
                    if (std::find(begin, end, b.target) == end) {
                        rt.rotationTargets.push_back(b.target);
                    }
                }
            } else {
                const TypeInfo* type = TypeRegistry::Find(curve.component);
                Component* component = nullptr;
                if (type) {
                    for (size_t i = 0; i < t->gameObject().ComponentCount() && !component; ++i) {
                        Component* candidate = t->gameObject().ComponentAt(i);
                        if (candidate->GetType().IsA(*type)) {
                            component = candidate;
                        }
                    }
                }
                if (!component) {
                    Debug::LogWarning(who + ClipName(*clip) + "' animates a " + curve.component + " on '" +
                                      (curve.path.empty() ? gameObject().name() : curve.path) +
                                      "', which has none; the curve is skipped");
                    continue;
                }
                const std::string_view property = curve.property;
                const size_t dot = property.find('.');
                const std::string_view fieldName = property.substr(0, dot);
                const std::string_view suffix =
                    dot == std::string_view::npos ? std::string_view() : property.substr(dot + 1);
                const TypeInfo* owner = nullptr;
                const FieldInfo* field = component->GetType().FindField(fieldName, &owner);
                const int index = field ? FloatIndexInField(field->type->Kind(), suffix) : -1;
                if (index < 0) {
                    Debug::LogWarning(who + ClipName(*clip) + "' animates '" + curve.property + "' of " +
                                      curve.component + ", which is not a float, vector or colour field " +
                                      "(vectors need .x to .w, colours .r to .a); the curve is skipped");
                    continue;
                }
                uint32_t targetIndex = static_cast<uint32_t>(rt.fields.size());
                for (size_t i = 0; i < rt.fields.size(); ++i) {
                    if (rt.fields[i].component.Get() == component && rt.fields[i].field == field &&
                        rt.fields[i].index == index) {
                        targetIndex = static_cast<uint32_t>(i);
                    }
                }
                if (targetIndex == rt.fields.size()) {
                    Runtime::FieldTarget target;
                    target.component = component;
                    target.owner = owner;
                    target.field = field;
                    target.index = index;
                    target.defaultValue =
                        static_cast<const float*>(field->Ptr(owner->fromComponent(component)))[index];
                    rt.fields.push_back(target);
                }
                b.target = targetIndex;
                b.channel = Channel::Field;
            }
            rt.curves.push_back(b);
        }
        bound.curveCount = static_cast<uint32_t>(rt.curves.size()) - bound.firstCurve;
        bound.rotationTargetCount =
            static_cast<uint32_t>(rt.rotationTargets.size()) - bound.firstRotationTarget;
        rt.clips.push_back(bound);
        rt.stateClip[si] = static_cast<int32_t>(rt.clips.size() - 1);
    }

    const size_t nt = rt.transforms.size();
    for (Runtime::Pose* pose : {&rt.accumulated, &rt.sampleA, &rt.sampleB}) {
        pose->position.resize(nt);
        pose->rotation.resize(nt);
        pose->scale.resize(nt);
        pose->fields.resize(rt.fields.size());
    }
    rt.eulerScratch.resize(nt);
    rt.quaternionScratch.resize(nt);
    rt.rotationKind.resize(nt);
}

// ---------------------------------------------------------------------------------------------
// Parameters.

bool Animator::HasParameter(std::string_view name) const {
    const Runtime* rt = EnsureBound();
    return rt && rt->compiled->FindParameter(StringToHash(name)) >= 0;
}

namespace {

std::string Label(const char* kind, int32_t hash, std::string_view name) {
    return std::string(kind) +
           (name.empty() ? " with hash " + std::to_string(hash) : " '" + std::string(name) + "'");
}

} // namespace

int32_t Animator::ParameterIndex(int32_t hash, std::string_view name, ParamType type,
                                 const char* operation) const {
    // Messages are built only when they are logged: setters run every frame.
    Runtime* rt = EnsureBound();
    if (!rt) {
        if (FirstWarning(kWarnNoController)) {
            Debug::LogWarning("Animator '" + gameObject().name() + "' has no controller; " + operation +
                              " of " + Label("parameter", hash, name) + " is ignored");
        }
        return -1;
    }
    const int32_t index = rt->compiled->FindParameter(hash);
    if (index < 0) {
        if (FirstWarning(hash)) {
            Debug::LogWarning("Animator '" + gameObject().name() + "': " + Label("parameter", hash, name) +
                              " does not exist");
        }
        return -1;
    }
    const ParamType actual = rt->params[static_cast<size_t>(index)].type;
    const bool boolLike = (type == ParamType::Bool || type == ParamType::Trigger) &&
                          (actual == ParamType::Bool || actual == ParamType::Trigger);
    if (actual != type && !boolLike) {
        if (FirstWarning(hash)) {
            Debug::LogWarning("Animator '" + gameObject().name() + "': " + Label("parameter", hash, name) +
                              " is not of the type " + operation + " sets or reads");
        }
        return -1;
    }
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
    if (state < 0) {
        return info;
    }
    const Compiled::State& s = m_runtime->compiled->states[static_cast<size_t>(state)];
    info.shortNameHash = s.shortNameHash;
    info.fullPathHash = s.fullPathHash;
    info.length = s.cycleLength;
    info.normalizedTime = normalizedTime;
    info.speed = s.speed;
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

void Animator::PlayByHash(int32_t hash, int layer, float normalizedTime, std::string_view name) {
    Runtime* rt = EnsureBound();
    if (!rt) {
        if (FirstWarning(kWarnNoController)) {
            Debug::LogWarning("Animator '" + gameObject().name() + "' has no controller; Play of " +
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
            if (c.states[i].shortNameHash == hash || c.states[i].fullPathHash == hash) {
                rt->layers[li].Enter(static_cast<int32_t>(i), normalizedTime);
                return;
            }
        }
    }
    if (FirstWarning(hash)) {
        Debug::LogWarning("Animator '" + gameObject().name() + "': Play found no " +
                          Label("state", hash, name) +
                          (layer >= 0 ? " in layer " + std::to_string(layer) : std::string()));
    }
}

int Animator::GetLayerCount() const {
    const Runtime* rt = EnsureBound();
    return rt ? static_cast<int>(rt->layers.size()) : 0;
}

const std::string& Animator::GetLayerName(int layer) const {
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
    if (!rt || layer <= 0 || layer >= static_cast<int>(rt->layers.size())) {
        return;
    }
    rt->layers[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// ---------------------------------------------------------------------------------------------
// The state machine.

float Animator::Runtime::StateSpeed(const Compiled::State& s) const {
    return s.speed * (s.speedParameter >= 0 ? params[static_cast<size_t>(s.speedParameter)].floatValue : 1.f);
}

bool Animator::Runtime::ConditionsHold(const Compiled::Transition& t) const {
    for (uint32_t i = t.firstCondition; i < t.firstCondition + t.conditionCount; ++i) {
        const Compiled::Condition& c = compiled->conditions[i];
        const Param& p = params[static_cast<size_t>(c.parameter)];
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
        return l.time >= exitTime;
    }
    // A looping state passes its exit point once per pass, at k + exitTime: did this frame's step
    // pass one? On the state's first check its start counts, so an exit time of 0 fires at once.
    if (l.time < l.previousTime) {
        return false;
    }
    const float from = l.previousTime - exitTime;
    const float to = l.time - exitTime;
    return l.justEntered ? std::floor(to) >= std::ceil(from) : std::floor(to) > std::floor(from);
}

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
        if (p.type == ParamType::Trigger) {
            p.boolValue = false;
        }
    }
    if (t.duration <= 0.f) {
        l.Enter(t.destination, t.offset);
        return;
    }
    l.next = t.destination;
    l.nextTime = t.offset;
    l.transition = static_cast<int32_t>(transitionIndex);
    l.transitionElapsed = 0.f;
}

void Animator::Runtime::AdvanceLayer(size_t layerIndex, float dt) {
    Layer& l = layers[layerIndex];
    if (l.current < 0) {
        return;
    }
    const Compiled::State& current = compiled->states[static_cast<size_t>(l.current)];
    l.previousTime = l.time;
    l.time += dt * StateSpeed(current) / current.cycleLength;
    if (l.next >= 0) {
        // One transition at a time: none is checked until the blend has finished.
        const Compiled::State& next = compiled->states[static_cast<size_t>(l.next)];
        l.nextTime += dt * StateSpeed(next) / next.cycleLength;
        l.transitionElapsed += std::fabs(dt);
        if (TransitionProgress(l) >= 1.f) {
            l.Enter(l.next, l.nextTime);
            l.justEntered = false; // it has played through the blend: its start is behind it
        }
        return;
    }
    const Compiled::Layer& layer = compiled->layers[layerIndex];
    const auto fires = [&](uint32_t index, bool fromAnyState) {
        const Compiled::Transition& t = compiled->transitions[index];
        if (t.destination < 0 || (fromAnyState && t.destination == l.current && !t.canTransitionToSelf)) {
            return false;
        }
        return (!t.hasExitTime || ExitTimeReached(l, current, t.exitTime)) && ConditionsHold(t);
    };
    int64_t chosen = -1;
    for (uint32_t i = layer.firstAnyTransition; i < layer.firstAnyTransition + layer.anyTransitionCount;
         ++i) {
        if (fires(i, true)) {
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
    l.justEntered = false;
    if (chosen >= 0) {
        StartTransition(l, static_cast<uint32_t>(chosen));
    }
}

void Animator::Runtime::Sample(int32_t state, float normalizedTime, Pose& pose) {
    const int32_t clipIndex = stateClip[static_cast<size_t>(state)];
    if (clipIndex < 0) {
        return;
    }
    const Compiled::State& s = compiled->states[static_cast<size_t>(state)];
    const BoundClip& clip = clips[static_cast<size_t>(clipIndex)];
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
        pose.rotation[t] =
            (rotationKind[t] & 1) ? Quat::Euler(eulerScratch[t]) : Quat::Normalized(quaternionScratch[t]);
    }
}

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
            Blend(sampleA, sampleB, TransitionProgress(l));
        }
        if (weight >= 1.f) {
            std::swap(accumulated, sampleA);
        } else {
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
            if (mask & (1u << axis)) {
                v[axis] = pose[axis];
            }
        }
        return v;
    };
    for (size_t i = 0; i < transforms.size(); ++i) {
        const TransformTarget& target = transforms[i];
        Transform* t = target.transform.Get();
        if (!t) {
            continue;
        }
        if (target.positionMask) {
            const Vector3 p = masked(t->GetLocalPosition(), accumulated.position[i], target.positionMask);
            if (p != t->GetLocalPosition()) {
                t->SetLocalPosition(p);
            }
        }
        if (target.rotationBound && accumulated.rotation[i] != t->GetLocalRotation()) {
            t->SetLocalRotation(accumulated.rotation[i]);
        }
        if (target.scaleMask) {
            const Vector3 s = masked(t->GetLocalScale(), accumulated.scale[i], target.scaleMask);
            if (s != t->GetLocalScale()) {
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
        float* value = static_cast<float*>(target.field->Ptr(target.owner->fromComponent(c))) + target.index;
        *value = accumulated.fields[i];
    }
}

void Animator::Advance(float deltaTime) {
    Runtime* rt = EnsureBound();
    if (!rt) {
        return;
    }
    const float dt = deltaTime * m_speed;
    for (size_t i = 0; i < rt->layers.size(); ++i) {
        rt->AdvanceLayer(i, dt);
    }
    rt->Evaluate();
}

} // namespace engine
