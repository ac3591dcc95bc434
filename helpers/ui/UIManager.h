// UIManager: the single root component of the UI canvas. Every screen element is a copy of a
// designer-made element template created under one parent. The manager keeps the drawing order by
// layer (larger on top; within a layer, later-shown on top), reuses one live copy per template
// name, makes the elements below a modal element non-interactable until it closes, counts the open
// popups (layers at or above the popup layer) and shows a dimming background while any is open,
// opens and counts message boxes, and destroys the current-scene elements when the active scene
// changes. Reachable through InstanceBase() once Init has run. Main thread only.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"
#include "helpers/ui/MessageBoxResponse.h"
#include "helpers/ui/PrivacyPolicyState.h"
#include "helpers/ui/UIElement.h"

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Canvas;
class Scene;
} // namespace engine

namespace helpers {

class IPrivacyPolicyIsIngame;
class IPrivacyPolicySaveData;
class UIMessageBox;
class UIPrivacyPolicy;
class UISafeArea;

/// Called on every answer click of a message box: the answer, the box, and the caller's user data.
using OnMessageBoxCallback =
    std::function<void(MessageBoxResponse response, UIMessageBox* messageBox, const std::any& userData)>;

class UIManager : public engine::Behaviour {
    ENGINE_COMPONENT(UIManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UIManager>& t);

    /// Template of every message box (its root carries a UIMessageBox).
    engine::AssetRef<engine::Prefab> m_messageBoxPrefab;
    /// Template of the consent window; may be empty.
    engine::AssetRef<engine::Prefab> m_privacyPolicyPrefab;
    /// Elements named like this template are never counted as popups; may be empty.
    engine::AssetRef<engine::Prefab> m_privacyPolicyBannerPrefab;
    int32_t m_privacyPolicyLayer = 10000;
    /// Template of the dimming background (a UIEmptyElement); empty: nothing is dimmed.
    engine::AssetRef<engine::Prefab> m_blackBackgroundPrefab;
    /// When set, elements are created under this object instead of directly under the canvas.
    engine::Ref<UISafeArea> m_safeAreaChild;

    /// The manager once Init has run, else null.
    static UIManager* InstanceBase() { return s_instance.Get(); }

    engine::Canvas* Canvas() const { return m_canvas.Get(); }
    int NumOpenMessageBoxes() const { return m_numOpenMessageBoxes; }
    bool IsPrivacyPolicyDone() const { return m_isPrivacyPolicyDone; }
    /// The popup elements open now (shown, neither closing nor removed): each counted once,
    /// however often it was shown.
    int PopupWindowCount() const;
    /// Whether the consent window has been shown and is active and enabled.
    bool IsPrivacyPolicyWindowActive() const;
    /// The object under which elements are created (null before Init).
    engine::GameObject* ParentOfElements() const { return m_parentOfElements.Get(); }
    int StartChildIndex() const { return m_startChildIndex; }

    /// Set-up, once, from the game's first frame. privacyPolicyIsIngame is accepted and unused.
    virtual void Init(IPrivacyPolicySaveData* privacyPolicySaveData,
                      IPrivacyPolicyIsIngame* privacyPolicyIsIngame, int messageBoxLayer,
                      int popupWindowLayer, int blackBackgroundLayer);
    /// Closes the element so that it is disabled at the end of its closing.
    virtual void DeactivateUIElement(UIElement* element);
    /// Closes the element so that it is destroyed at the end of its closing.
    virtual void RemoveUIElement(UIElement* element);
    /// A new message box on the message-box layer, modal; see the cpp.
    virtual UIMessageBox* OpenMessageBox(const std::string& title, const std::string& message,
                                         int responseMask, OnMessageBoxCallback callback, std::any userData,
                                         bool isError);
    virtual void CloseMessageBox(UIMessageBox* messageBox);

    /// Shows the consent window (the one copy of m_privacyPolicyPrefab, on m_privacyPolicyLayer) and
    /// prepares it with the stored consents: without forceShow it closes itself at once when both
    /// consents were given and it was seen before. Null without a usable consent template.
    UIPrivacyPolicy* ShowPrivacyPolicy(bool forceShow, PrivacyPolicyState state);
    /// Shows the one copy of a template, creating it if needed, on top of its layer group.
    UIElement* ActivateUniqueUIElement(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                                       bool bSetOtherElementsNonInteractable, int layer);
    /// Always a new copy, at the template's own anchored position.
    UIElement* AddUIElement(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                            bool bSetOtherElementsNonInteractable, int layer);
    /// Always a new copy, at the given anchored position.
    UIElement* AddUIElement(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                            const engine::Vector3& anchoredPosition, bool bSetOtherElementsNonInteractable,
                            int layer);
    /// The registered live copy of a template name, or null (also when it is marked removed).
    UIElement* GetUIElement(const std::string& name) const;

    void Awake() override;
    void Start() override {}
    void Update() override;
    void OnDestroy() override;

protected:
    virtual void OnActiveSceneChanged(engine::Scene* current, engine::Scene* next);
    virtual void RemoveInternal(UIElement* element, FinalAction finalAction);
    virtual void OnUniqueElementActivated(UIElement* element, UILifeTime lifeTime, bool justAdded) {
        (void)element;
        (void)lifeTime;
        (void)justAdded;
    }
    virtual UIElement* AddUIElementInternal(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                                            const engine::Vector3& anchoredPosition,
                                            bool bSetOtherElementsNonInteractable, int layer);
    virtual void OnElementStateChanged(UIElement* element, bool isOpening);
    /// The registered live copy of a template, or null.
    UIElement* GetUIElement(const engine::Prefab* elementTemplate) const;

    static engine::Ref<UIManager> s_instance;
    /// The consent window once shown (set by the consent flow).
    engine::Ref<UIElement> m_privacyPolicy;

private:
    void SetElementsNonInteractable(UIElement* newElement, int end);
    void UpdateSiblingIndex(UIElement* element);
    /// With elements in sibling order: element goes after the last one of its layer (or last).
    void PlaceAfterItsLayer(const std::vector<UIElement*>& elements, UIElement* element) const;
    UIElement* ElementAt(int childIndex) const;
    /// Whether a popup element changes the popup count (the banner and the background never do).
    bool CountsAsPopup(const UIElement& element) const;
    /// Shows the dimming background while a popup is open and hides it when none is.
    void ShowBackgroundWhilePopupsOpen();
    /// Whether an open modal element other than element sits above it in the drawing order.
    bool IsBelowOpenModal(const UIElement& element) const;
    /// Gives interactivity back to the elements below child index top, downwards to the next open
    /// modal element, unless an open modal element at or above top (other than closing) covers them.
    void RestoreInteractivityBelow(int top, const UIElement* closing);

    engine::Ref<engine::Canvas> m_canvas;
    int m_numOpenMessageBoxes = 0;
    bool m_isPrivacyPolicyDone = false;
    /// Removed while closing: destroyed once the closing is over.
    std::vector<engine::Ref<UIElement>> m_destroyWhenClosed;
    std::vector<UIElement*> m_siblingOrder; ///< UpdateSiblingIndex's list, its room kept
    engine::Ref<engine::GameObject> m_parentOfElements;
    std::map<std::string, engine::Ref<UIElement>> m_elementMap;
    engine::Ref<UIElement> m_blackBackground;
    int m_startChildIndex = 0;
    int m_messageBoxLayer = 0;
    int m_popupWindowLayer = 0;
    int m_blackBackgroundLayer = 0;
    IPrivacyPolicySaveData* m_privacyPolicySaveData = nullptr;
    bool m_subscribed = false;
};

} // namespace helpers
