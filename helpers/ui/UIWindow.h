// UIWindow: the base of all windows. It plays an opening animation whenever it is enabled and a
// closing animation before it disables or destroys itself, tells the rest of the system about both
// at once through the event bus (UIWindowStateEvent), can close itself when the player clicks
// outside it, and can fill itself with a grid of copies of an item template that are removed
// again when it is disabled. Animations come from the window's step animator (WindowAnimator) or
// from the engine's animation state machine with a boolean "is open" parameter (OstrelAnimator).
#pragma once

#include "engine/core/Math.h"
#include "helpers/ui/UIElement.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class RectTransform;
class Transform;
} // namespace engine

namespace helpers {

enum class WndOutOfBoundsReaction : int32_t { None = 0, Disable = 1, Destroy = 2 };
ENGINE_ENUM_NAMES(WndOutOfBoundsReaction, {{0, "None"}, {1, "Disable"}, {2, "Destroy"}})

enum class WndAnimationType : int32_t { None = 0, WindowAnimator = 1, OstrelAnimator = 2 };
ENGINE_ENUM_NAMES(WndAnimationType, {{0, "None"}, {1, "WindowAnimator"}, {2, "OstrelAnimator"}})

class UIWindow : public UIElement {
    ENGINE_COMPONENT(UIWindow, UIElement)
public:
    static void Reflect(engine::TypeBuilder<UIWindow>& t);
    ~UIWindow() override = 0;

    WndAnimationType m_animationType = WndAnimationType::None;
    int32_t m_windowAnimatorCloseAnimIndex = 1;
    std::string m_isOpenAnimParamName = "IsOpen";
    std::string m_idleStateName = "Idle";

    WndOutOfBoundsReaction OutOfBoundsReaction() const { return m_outOfBoundsReaction; }
    void SetOutOfBoundsReaction(WndOutOfBoundsReaction r) { m_outOfBoundsReaction = r; }
    bool AutoDestroySpawnedElementsOnDisable() const { return m_autoDestroySpawnedElementsOnDisable; }
    void SetAutoDestroySpawnedElementsOnDisable(bool on) { m_autoDestroySpawnedElementsOnDisable = on; }
    bool SoundsEnabled() const { return m_soundsEnabled; }
    void SetSoundsEnabled(bool on) { m_soundsEnabled = on; }

    /// Begins closing: the closing animation, the closing event, then (at the animation's end, or
    /// at once without animation) the final action.
    void StartClose(FinalAction finalAction) override;
    bool IsPlayingAnimation() const;
    /// OstrelAnimator windows: the state machine's layer 0 is at the end of its clip.
    bool IsAnimatorAtClipEnd() const;
    FinalAction PendingFinalAction() const { return m_finalAction; }
    const std::vector<engine::Ref<engine::GameObject>>& SpawnedElements() const { return m_windowElements; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    /// Fills a grid with copies of elementPrefab, left to right, then downwards; see the cpp.
    void SpawnUIElements(const engine::GameObject& elementPrefab, engine::Vector2 originPosition,
                         engine::Vector2 offsetBetweenItems, int numElements, int numElementsPerRowOverwrite,
                         bool optimalNumElementsPerRow, engine::Transform* parentTransform,
                         bool usePrefabOriginPosition);
    void DespawnUIElements();
    virtual bool ShouldSpawnUIElement(int index) {
        (void)index;
        return true;
    }
    virtual void InitializeUIElement(engine::GameObject& element, int index) {
        (void)element;
        (void)index;
    }

    engine::Ref<UIWindowAnimator> m_animator;
    engine::Ref<engine::Animator> m_ostrelAnimator;
    engine::Ref<engine::RectTransform> m_transform;

private:
    /// Animation 0 or the close animation (WindowAnimator), or the "is open" parameter (OstrelAnimator).
    void PlayOpenOrCloseAnimation(bool opening);
    /// The pending final action, as a plain element closes.
    void CarryOutFinalAction();

    WndOutOfBoundsReaction m_outOfBoundsReaction = WndOutOfBoundsReaction::None;
    bool m_autoDestroySpawnedElementsOnDisable = true;
    bool m_soundsEnabled = true;
    std::vector<engine::Ref<engine::GameObject>> m_windowElements;
    engine::Vector2 m_mouseLastClickedPosition{0.f};
    FinalAction m_finalAction = FinalAction::None;
};

inline UIWindow::~UIWindow() = default;

} // namespace helpers
