// Animator: plays an AnimatorController on a scene object. Every frame (step 5, through the
// AnimationSystem) it advances each layer's state, takes the transitions whose conditions hold,
// samples the clips of the current (and, while blending, the next) state and writes the result to
// the transforms and component fields the clips name, below its own object. Code drives it through
// named int, float, bool and trigger parameters and reads back the current state. Disabled, it is
// frozen: no time passes and the pose stays; parameters can still be set.
#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorHash.h"
#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorUpdateMode : int32_t {
    Normal = 0,       ///< scaled game time
    UnscaledTime = 1, ///< real frame time, whatever the time scale (UI)
};
ENGINE_ENUM_NAMES(AnimatorUpdateMode, {{0, "Normal"}, {1, "UnscaledTime"}})

/// A snapshot of one layer's current or next state. All zero when there is no such state.
struct AnimatorStateInfo {
    int32_t shortNameHash = 0; ///< hash of the state's name
    int32_t fullPathHash = 0;  ///< hash of "<layer name>.<state name>"
    float length = 0.f;        ///< seconds of one pass: the clip's length, or 1 for a state without one
    /// Passes played: 0 at the start, 1 at the end of the first pass, growing past 1 (a looping clip
    /// starts over, a non-looping one holds its last pose).
    float normalizedTime = 0.f;
    float speed = 0.f;           ///< the state's own speed
    float speedMultiplier = 0.f; ///< its speed parameter's value, or 1 without one
    bool loop = false;

    /// Whether the state is called name, or its full path is name.
    bool IsName(std::string_view name) const {
        const int32_t hash = AnimatorNameHash(name);
        return (shortNameHash != 0 || fullPathHash != 0) && (hash == shortNameHash || hash == fullPathHash);
    }
};

class Animator : public Behaviour {
    ENGINE_COMPONENT(Animator, Behaviour)
public:
    static void Reflect(TypeBuilder<Animator>& t);

    Animator();
    ~Animator() override;

    /// The state machine to play. Changing it (here or through SetController) restarts the
    /// animator with the new controller's defaults the next time it is used.
    AssetRef<AnimatorController> m_controller;
    /// Multiplies every state's speed and fixed transition durations.
    float m_speed = 1.f;
    AnimatorUpdateMode m_updateMode = AnimatorUpdateMode::Normal;

    /// The fixed hash of a state or parameter name (FNV-1a, 32 bits).
    static constexpr int32_t StringToHash(std::string_view name) { return AnimatorNameHash(name); }

    void SetController(AssetRef<AnimatorController> controller) { m_controller = std::move(controller); }
    const AssetRef<AnimatorController>& Controller() const { return m_controller; }

    // Parameters, by name or by StringToHash(name). Unknown names and type mismatches are warned
    // about once per animator and name; getters then return 0 / false.
    bool HasParameter(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetFloat(int32_t hash, float value) { SetFloat(hash, value, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name), name); }
    float GetFloat(int32_t hash) const { return GetFloat(hash, {}); }
    void SetInteger(std::string_view name, int32_t value) { SetInteger(StringToHash(name), value, name); }
    void SetInteger(int32_t hash, int32_t value) { SetInteger(hash, value, {}); }
    int32_t GetInteger(std::string_view name) const { return GetInteger(StringToHash(name), name); }
    int32_t GetInteger(int32_t hash) const { return GetInteger(hash, {}); }
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetBool(int32_t hash, bool value) { SetBool(hash, value, {}); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name), name); }
    bool GetBool(int32_t hash) const { return GetBool(hash, {}); }
    /// A trigger stays set until a transition that tests it fires (which clears it) or ResetTrigger.
    void SetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), true, name); }
    void SetTrigger(int32_t hash) { SetTriggerValue(hash, true, {}); }
    void ResetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), false, name); }
    void ResetTrigger(int32_t hash) { SetTriggerValue(hash, false, {}); }

    // State queries. A layer index out of range, or an animator without a controller or states,
    // gives an all-zero AnimatorStateInfo.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The state being blended to, while in a transition; all zero otherwise.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    /// Jumps to a state (by name or full path) at a normalised time, cancelling any transition;
    /// layer -1: the first layer that has the state. An unknown state is warned about.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.f);
    void Play(int32_t stateNameHash, int layer = -1, float normalizedTime = 0.f);

    int LayerCount() const;
    /// Empty for an index out of range.
    const std::string& GetLayerName(int layer) const;
    /// -1 when there is no such layer.
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layer) const;
    /// Weight in [0, 1] of a layer after the first (whose weight stays 1).
    void SetLayerWeight(int layer, float weight);

    /// Advances by deltaTime seconds (times m_speed) and writes the pose, at once. The engine calls
    /// this every frame while the animator is enabled; tests and tools may call it directly.
    void Advance(float deltaTime);
    /// Resolves the clips' objects and fields again and restarts the state machine (after the
    /// hierarchy below the animator changed). Otherwise that happens once, on first use.
    void Rebind();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimationSystem;
    struct Runtime;

    /// The runtime for the current controller, built on first use or after a controller change;
    /// null without a controller.
    Runtime* EnsureBound() const;
    void Bind() const;
    /// True the first time it is asked about a key (a parameter or state hash, or a kWarn constant).
    bool FirstWarning(int32_t key) const;
    /// The parameter's index if it exists with the wanted type (bool accepts triggers and the
    /// reverse), else -1 after a warning.
    int32_t ParameterIndex(int32_t hash, std::string_view name, AnimatorControllerParameterType type,
                           const char* operation) const;
    void SetFloat(int32_t hash, float value, std::string_view name);
    float GetFloat(int32_t hash, std::string_view name) const;
    void SetInteger(int32_t hash, int32_t value, std::string_view name);
    int32_t GetInteger(int32_t hash, std::string_view name) const;
    void SetBool(int32_t hash, bool value, std::string_view name);
    bool GetBool(int32_t hash, std::string_view name) const;
    void SetTriggerValue(int32_t hash, bool value, std::string_view name);
    void PlayByHash(int32_t hash, int layer, float normalizedTime, std::string_view name);
    AnimatorStateInfo StateInfo(int32_t state, float normalizedTime) const;

    /// Runtime state and resolved bindings; mutable because queries bind lazily.
    mutable std::unique_ptr<Runtime> m_runtime;
    /// Parameter and state hashes already warned about, and the two keys below.
    mutable std::vector<int32_t> m_warned;
    static constexpr int32_t kWarnNoSystem = AnimatorNameHash("#no animation system");
    static constexpr int32_t kWarnNoController = AnimatorNameHash("#no controller");
    int32_t m_systemIndex = -1; ///< place in the AnimationSystem's list while enabled
};

} // namespace engine
