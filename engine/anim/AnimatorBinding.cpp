// Animator binding: resolves each clip curve of the controller to a transform channel or a float of
// a component field below the animator, once per controller, capturing the rest pose, and sizes the
// pose buffers.
#include "AnimatorRuntime.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace engine {

namespace {

using Compiled = AnimatorController::Compiled;
using Channel = AnimatorChannel;

// Matches the whole property name exactly, case included. On failure channel keeps its old value,
// so the caller must test the result before using it.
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
    // The suffix must be a single letter, and its position in letters is the float's index: "z"
    // gives 2 for a Vector3 and -1 for a Vector2.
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
    return clip.Path().empty() ? "(made in code)" : clip.Path();
}

} // namespace

// Every use of the runtime starts here. It is rebuilt when the controller is a different one, or
// when the controller's compiled form is no longer the one that was bound, since all stored
// indices refer to that form. Without a controller the runtime is dropped, and its parameter
// values and layer states go with it.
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

// The reset is what forces a new Bind, as EnsureBound would otherwise keep a runtime whose
// controller is unchanged. Parameters and layer weights return to their defaults, and the rest
// pose is captured again from whatever the transforms hold at this moment.
void Animator::Rebind() {
    m_runtime.reset();
    EnsureBound();
}

// Needs a non-null m_controller, which EnsureBound has checked. Replaces the whole runtime:
// parameters and layers get their defaults first, then the clips of the states are resolved to
// targets, and last the pose buffers are sized from the number of targets found.
void Animator::Bind() const {
    m_runtime = std::make_unique<Runtime>();
    Runtime& rt = *m_runtime;
    rt.controller = m_controller;
    rt.compiled = m_controller->GetCompiled();
    const Compiled& c = *rt.compiled;

    // Same order as the compiled list, so an index from FindParameter is valid in both.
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

    const std::string who = "Animator '" + GetGameObject().Name() + "': clip '";
    Transform& root = GetTransform();
    // Gives each transform one target, however many curves and clips drive it. The first request
    // records its current local values as the defaults. It returns an index because a pointer into
    // rt.transforms would dangle once the vector grows.
    const auto transformTarget = [&rt](Transform& t) {
        for (size_t i = 0; i < rt.transforms.size(); ++i) {
            if (rt.transforms[i].transform.Get() == &t) {
                return static_cast<uint32_t>(i);
            }
        }
        Runtime::TransformTarget target;
        target.transform = &t;
        target.defaultPosition = t.LocalPosition();
        target.defaultRotation = t.LocalRotation();
        target.defaultEuler = t.LocalEulerAngles();
        target.defaultScale = t.LocalScale();
        rt.transforms.push_back(target);
        return static_cast<uint32_t>(rt.transforms.size() - 1);
    };

    // One entry per compiled state; -1 stays for a state without a clip.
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
        // A clip's curves form one unbroken run in rt.curves. Skipped curves take no slot, so the
        // count is taken from the size afterwards: with 5 curves already bound, a clip of 4 with
        // one skipped gets firstCurve 5 and curveCount 3.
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
            // Points into the clip's own m_curves, so that vector must not be resized while this
            // runtime is in use.
            b.curve = &curve.curve;
            if (curve.component.empty()) {
                if (!ParseTransformProperty(curve.property, b.channel)) {
                    Debug::LogWarning(who + ClipName(*clip) + "' animates the transform property '" +
                                      curve.property + "', which does not exist; the curve is skipped");
                    continue;
                }
                b.target = transformTarget(*t);
                // This reference holds only until transformTarget adds another entry, so it is
                // fetched anew for each curve.
                Runtime::TransformTarget& target = rt.transforms[b.target];
                const int ch = static_cast<int>(b.channel);
                // These tests depend on the order of the channel enum: position up to PositionZ,
                // scale from ScaleX on, rotation in between. Position values serve directly as bit
                // numbers, while scale bits count from ScaleX, so localScale.x sets bit 0.
                if (b.channel <= Channel::PositionZ) {
                    target.positionMask |= static_cast<uint8_t>(1u << ch);
                } else if (b.channel >= Channel::ScaleX) {
                    target.scaleMask |= static_cast<uint8_t>(1u << (ch - static_cast<int>(Channel::ScaleX)));
                } else {
                    target.rotationBound = true;
                    // Only this clip's part of the list is searched. Three Euler curves on one
                    // object therefore add a single entry, while another clip that turns the same
                    // object adds its own.
                    const uint32_t* begin = rt.rotationTargets.data() + bound.firstRotationTarget;
                    const uint32_t* end = rt.rotationTargets.data() + rt.rotationTargets.size();
                    if (std::find(begin, end, b.target) == end) {
                        rt.rotationTargets.push_back(b.target);
                    }
                }
            } else {
                // An unregistered type name leaves component null and ends in the same warning as
                // an object that lacks the component.
                const TypeInfo* type = TypeRegistry::Find(curve.component);
                Component* component = nullptr;
                if (type) {
                    // Takes the first component that is of the named type or derived from it;
                    // later matches on the same object are not animated by this curve.
                    for (size_t i = 0; i < t->GetGameObject().ComponentCount() && !component; ++i) {
                        Component* candidate = t->GetGameObject().ComponentAt(i);
                        if (candidate->GetType().IsA(*type)) {
                            component = candidate;
                        }
                    }
                }
                if (!component) {
                    Debug::LogWarning(who + ClipName(*clip) + "' animates a " + curve.component + " on '" +
                                      (curve.path.empty() ? GetGameObject().Name() : curve.path) +
                                      "', which has none; the curve is skipped");
                    continue;
                }
                const std::string_view property = curve.property;
                const size_t dot = property.find('.');
                // Splits at the first dot: "tint.g" becomes field "tint" with suffix "g", index 1
                // in a colour. Without a dot, substr takes the whole string and the empty suffix
                // fits only a float field.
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
                // Starting at the list's size means "not found yet". Curves of different clips
                // that drive the same float then share one target, and so one default value.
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
                    // The cast relies on FloatIndexInField having accepted the field's kind, which
                    // keeps the index within its floats. The component is first converted to the
                    // owner type that FindField reported, because field->Ptr works from that
                    // object's address.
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

    // Must come after the loop over the states, when no more targets can be added. Entry i of each
    // pose buffer belongs to rt.transforms[i], or to rt.fields[i] for the field values.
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

} // namespace engine
