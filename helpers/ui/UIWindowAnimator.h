// UIWindowAnimator: a small keyframe player for UI objects. A data asset lists animations, each a
// chain of linear steps that move the object's anchored position to an offset from its designed
// position, scale it and tint its graphics from a gradient. It runs on unscaled time, so windows
// animate at full speed while the game is slowed or paused. Windows play animation 0 to open and
// (by default) 1 to close.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Gradient.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

#include <vector>

namespace engine {
class Graphic;
class RectTransform;
} // namespace engine

namespace helpers {

struct UIWindowAnimationStep {
    ENGINE_STRUCT(UIWindowAnimationStep)
    static void Reflect(engine::TypeBuilder<UIWindowAnimationStep>& t);

    /// Seconds; 0 jumps to the step's end values in one frame.
    float duration = 1.f;
    /// Target anchored position, as an offset from the designed position (canvas units).
    engine::Vector2 endPosition{0.f, 0.f};
    /// Target x and y scale (absolute); the z scale is driven towards 0.
    engine::Vector2 endScale{1.f, 1.f};
    /// The step's colour over its progress.
    engine::Gradient colorGradient;
};

struct UIWindowAnimation {
    ENGINE_STRUCT(UIWindowAnimation)
    static void Reflect(engine::TypeBuilder<UIWindowAnimation>& t);

    std::vector<UIWindowAnimationStep> m_steps = std::vector<UIWindowAnimationStep>(1);
};

class UIWindowAnimationData final : public engine::ScriptableObject {
    ENGINE_ASSET(UIWindowAnimationData, engine::ScriptableObject)
public:
    static void Reflect(engine::TypeBuilder<UIWindowAnimationData>& t);

    std::vector<UIWindowAnimation> m_animations = std::vector<UIWindowAnimation>(1);
};

class UIWindowAnimator : public engine::Behaviour {
    ENGINE_COMPONENT(UIWindowAnimator, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIWindowAnimator>& t);

    /// What happens after the last step of an animation.
    enum class FinalAction : int32_t { None = 0, DisableSelf = 1, DestroySelf = 2, Loop = 3 };

    engine::AssetRef<UIWindowAnimationData> m_animationData;
    bool m_autoStart = true;
    int32_t m_autoStartAnimationIndex = 0;
    bool m_autoSetGraphics = true;
    std::vector<engine::Ref<engine::Graphic>> m_graphics;
    bool m_colorAlphaOnly = true;
    bool m_updatePosition = true;
    bool m_updateScale = true;
    FinalAction m_finalAction = FinalAction::None;

    /// Resets, then plays animationIndex from its first step with the next advance.
    void PlayAnimation(int animationIndex, FinalAction finalAction);
    bool IsPlayingAnimation() const;
    /// Sets the anchored position and the designed position to (x, y).
    void SetInitialPosition(const engine::Vector3& screenPosition);

    int animationIndex() const { return m_animationIndex; }
    int stepIndex() const { return m_stepIndex; }
    float stepTime() const { return m_timer; }

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    const UIWindowAnimation* GetCurrentAnimation() const;
    void EnableReset();
    /// One frame of the current animation by dt seconds of unscaled time.
    void Advance(float dt);

    int32_t m_animationIndex = -1;
    int32_t m_stepIndex = 0;
    float m_timer = 0.f;
    engine::Vector2 m_initialPosition{0.f};
    engine::Vector3 m_initialScale{1.f};
    FinalAction m_initialFinalAction = FinalAction::None;
    engine::Vector2 m_currentStartPosition{0.f};
    engine::Vector3 m_currentStartScale{1.f};
    bool m_initialized = false;
    engine::Ref<engine::RectTransform> m_rectTransform;
    std::vector<engine::Color> m_originalColors;
};

using FinalAction = UIWindowAnimator::FinalAction;
ENGINE_ENUM_NAMES(UIWindowAnimator::FinalAction,
                  {{0, "None"}, {1, "DisableSelf"}, {2, "DestroySelf"}, {3, "Loop"}})

} // namespace helpers
