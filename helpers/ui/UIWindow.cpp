// UIWindow: opening and closing with their events, clicks outside, and the item grid.
#include "helpers/ui/UIWindow.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "helpers/EventManager.h"
#include "helpers/HelperFunctions.h"
#include "helpers/ui/UIManager.h"
#include "helpers/ui/UIWindowStateEvent.h"

#include <limits>

namespace helpers {

// Carries a window through opening, waiting for its animation and closing. OnEnable starts the
// opening animation and announces it. StartClose plays the closing one, announces it and keeps the
// requested action in m_finalAction, which Update carries out once IsPlayingAnimation is false, or
// StartClose itself when the animation type is None. Update also watches for clicks outside and
// hands those to the UI manager. Grid copies made by SpawnUIElements are held in m_windowElements
// until DespawnUIElements destroys them.
void UIWindow::Reflect(engine::TypeBuilder<UIWindow>& t) {
    t.Field("m_animationType", &UIWindow::m_animationType)
        .Field("m_windowAnimatorCloseAnimIndex", &UIWindow::m_windowAnimatorCloseAnimIndex)
        .Field("m_isOpenAnimParamName", &UIWindow::m_isOpenAnimParamName)
        .Field("m_idleStateName", &UIWindow::m_idleStateName);
}

void UIWindow::Awake() {
    m_animator = GetGameObject().GetComponent<UIWindowAnimator>();
    m_ostrelAnimator = GetGameObject().GetComponent<engine::Animator>();
    m_transform = GetGameObject().GetComponent<engine::RectTransform>();
    // These resets override anything set earlier, so a subclass makes its own choices after
    // calling this Awake.
    m_outOfBoundsReaction = WndOutOfBoundsReaction::None;
    m_autoDestroySpawnedElementsOnDisable = true;
    m_soundsEnabled = true;
}

// A missing animator component plays nothing; for WindowAnimator, IsPlayingAnimation is then false
// too, and a close completes on the next Update.
void UIWindow::PlayOpenOrCloseAnimation(bool opening) {
    if (m_animationType == WndAnimationType::WindowAnimator) {
        if (UIWindowAnimator* animator = m_animator.Get()) {
            // The animator does nothing at the end; the window carries out the final action.
            animator->PlayAnimation(opening ? 0 : m_windowAnimatorCloseAnimIndex, FinalAction::None);
        }
    } else if (m_animationType == WndAnimationType::OstrelAnimator) {
        if (engine::Animator* animator = m_ostrelAnimator.Get(); animator && !m_isOpenAnimParamName.empty()) {
            animator->SetBool(m_isOpenAnimParamName, opening);
        }
    }
}

void UIWindow::OnEnable() {
    PlayOpenOrCloseAnimation(true);
    // A close cut short by disabling the object is forgotten here; otherwise StartClose would
    // ignore the next request.
    m_isClosing = false;
    m_finalAction = FinalAction::None;
    UIWindowStateEvent event(true, m_soundsEnabled, GetGameObject().Name());
    EventManager::ProcessEventNow(event);
}

void UIWindow::OnDisable() {
    // Removing the copies here lets the next opening fill the grid without doubling them.
    if (m_autoDestroySpawnedElementsOnDisable) {
        DespawnUIElements();
    }
}

void UIWindow::StartClose(FinalAction finalAction) {
    if (m_isClosing) {
        return;
    }
    // An inactive window has no Update to wait for an animation, so it skips both animation and
    // event; a destroy request is met at once and any other request ends here.
    if (!GetGameObject().ActiveInHierarchy()) {
        if (finalAction == FinalAction::DestroySelf) {
            engine::Destroy(&GetGameObject());
        }
        return;
    }
    m_finalAction = finalAction;
    PlayOpenOrCloseAnimation(false);
    // Set before the event, so a listener that calls StartClose again is turned away above.
    m_isClosing = true;
    // Sent before the final action, which may destroy the object whose name it carries.
    UIWindowStateEvent event(false, m_soundsEnabled, GetGameObject().Name());
    EventManager::ProcessEventNow(event);
    if (m_animationType == WndAnimationType::None) {
        CarryOutFinalAction();
    }
}

void UIWindow::CarryOutFinalAction() {
    m_isClosing = false;
    UIElement::StartClose(m_finalAction);
}

bool UIWindow::IsPlayingAnimation() const {
    switch (m_animationType) {
    case WndAnimationType::WindowAnimator: {
        const UIWindowAnimator* animator = m_animator.Get();
        return animator && animator->IsPlayingAnimation();
    }
    case WndAnimationType::OstrelAnimator:
        return HelperFunctions::IsAnimatorPlaying(m_ostrelAnimator.Get(), m_idleStateName, 0);
    case WndAnimationType::None:
        break;
    }
    return false;
}

bool UIWindow::IsAnimatorAtClipEnd() const {
    return m_animationType == WndAnimationType::OstrelAnimator &&
           HelperFunctions::IsAnimatorAtClipEnd(m_ostrelAnimator.Get(), 0);
}

void UIWindow::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        // The press position is kept because the release below is judged by where it began:
        // pressing inside and letting go outside does not close the window.
        const engine::Vector3 p = engine::Input::MousePosition();
        m_mouseLastClickedPosition = {p.x, p.y};
    }
    engine::RectTransform* rect = m_transform.Get();
    if (m_outOfBoundsReaction != WndOutOfBoundsReaction::None && !m_isClosing && m_interactable &&
        engine::Input::GetMouseButtonUp(0) && rect &&
        !HelperFunctions::IsScreenPositionInRectangleBounds(m_mouseLastClickedPosition, *rect)) {
        if (UIManager* manager = UIManager::InstanceBase()) {
            if (m_outOfBoundsReaction == WndOutOfBoundsReaction::Disable) {
                manager->DeactivateUIElement(this);
            } else {
                manager->RemoveUIElement(this);
            }
        }
        return;
    }
    if (m_finalAction != FinalAction::None && !IsPlayingAnimation()) {
        CarryOutFinalAction();
    }
}

void UIWindow::SpawnUIElements(const engine::GameObject& elementPrefab, engine::Vector2 originPosition,
                               engine::Vector2 offsetBetweenItems, int numElements,
                               int numElementsPerRowOverwrite, bool optimalNumElementsPerRow,
                               engine::Transform* parentTransform, bool usePrefabOriginPosition) {
    int perRow;
    if (optimalNumElementsPerRow) {
        // Items that share one x position would make the division below divide by zero, so they
        // form a single column.
        if (HelperFunctions::CompareFloat(offsetBetweenItems.x, 0.f,
                                          std::numeric_limits<float>::denorm_min())) {
            perRow = 1;
        } else {
            const float width = m_transform ? m_transform->SizeDelta().x : 0.f;
            // A 500 wide window with an offset of 120 gives 500 / 120 = 4.17, cut to 4 columns.
            perRow = int(width / offsetBetweenItems.x);
        }
    } else {
        perRow = numElementsPerRowOverwrite < 2 ? 1 : numElementsPerRowOverwrite;
    }
    // A window narrower than one item still lays its items out, one per row.
    if (perRow < 1) {
        perRow = 1;
    }
    if (numElements <= 0) {
        return;
    }
    engine::Vector2 origin = originPosition;
    if (usePrefabOriginPosition) {
        if (const auto* rt = elementPrefab.GetComponent<engine::RectTransform>()) {
            origin = rt->AnchoredPosition();
        }
    }
    engine::Transform* parent = parentTransform ? parentTransform : &GetTransform();
    int k = 0;
    for (int index = 0; index < numElements; ++index) {
        if (!ShouldSpawnUIElement(index)) {
            continue;
        }
        engine::GameObject* copy = engine::Instantiate(elementPrefab, parent);
        if (!copy) {
            continue;
        }
        // Counting k, not index, closes the gaps left by skipped items. With perRow 3, k = 4 lands
        // in column 1 and row 1, one offset right of the origin and one below; later rows have a
        // smaller y.
        const engine::Vector2 position{origin.x + offsetBetweenItems.x * float(k % perRow),
                                       origin.y - offsetBetweenItems.y * float(k / perRow)};
        if (auto* rt = copy->GetComponent<engine::RectTransform>()) {
            rt->SetAnchoredPosition(position);
        }
        // The subclass gets the item's own index, not its grid slot, and runs after placement, so
        // it may still move the copy.
        InitializeUIElement(*copy, index);
        m_windowElements.emplace_back(copy);
        ++k;
    }
}

void UIWindow::DespawnUIElements() {
    for (const auto& element : m_windowElements) {
        if (engine::GameObject* go = element.Get()) {
            engine::Destroy(go);
        }
    }
    m_windowElements.clear();
}

} // namespace helpers
