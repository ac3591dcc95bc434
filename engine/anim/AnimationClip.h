// AnimationClip: keyframed curves over time for the local position, rotation and scale of objects
// below an animator, and for float, vector and colour fields of their components. A data asset
// ({"kind": "asset", "type": "AnimationClip"}), played by an Animator through its controller.
#pragma once

#include "engine/core/AnimationCurve.h"
#include "engine/core/Asset.h"

#include <string>
#include <vector>

namespace engine {

/// One curve and the value it drives.
struct ClipCurve {
    ENGINE_STRUCT(ClipCurve)
    static void Reflect(TypeBuilder<ClipCurve>& t);

    /// Names of objects from the animator's object down, separated by '/' ("Body/LegL"); empty: the
    /// animator's own object.
    std::string path;
    /// Empty for the transform; otherwise the registered type name of a component on that object.
    std::string component;
    /// For the transform: "localPosition.x", "localEulerAngles.y" (degrees), "localRotation.w"
    /// (quaternion components) or "localScale.z". For a component: a registered field name, plain for
    /// a float, with ".x" to ".w" for a vector and ".r", ".g", ".b" or ".a" for a colour.
    std::string property;
    /// Key times in seconds from the clip's start.
    AnimationCurve curve;
};

class AnimationClip final : public ScriptableObject {
    ENGINE_ASSET(AnimationClip, ScriptableObject)
public:
    static void Reflect(TypeBuilder<AnimationClip>& t);

    /// Seconds; 0 or less: the time of the last key of any curve.
    float m_length = 0.f;
    /// Whether the clip starts over at its end (a walk cycle) or holds its last pose (a jump).
    bool m_loop = false;
    std::vector<ClipCurve> m_curves;

    /// m_length, or the last key's time when m_length is not positive (0 for a clip without keys).
    float Length() const;
};

} // namespace engine
