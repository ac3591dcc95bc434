// UIManager: element creation and reuse, drawing order by layer, modal interactivity, popup
// counting with the dimming background, message boxes and scene clean-up.
//
// The popup count and the background are derived from the elements actually open, never from
// openings and closings counted up and down: a window shown again while open, closed twice by two
// paths, or destroyed with its scene would otherwise leave the count wrong for good.
#include "helpers/ui/UIManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "helpers/EventManager.h"
#include "helpers/ui/MessageBoxEvent.h"
#include "helpers/ui/UIMessageBox.h"
#include "helpers/ui/UIPrivacyPolicy.h"
#include "helpers/ui/UISafeArea.h"

#include <algorithm>
#include <vector>

namespace helpers {

engine::Ref<UIManager> UIManager::s_instance;

namespace {

/// The root's name when the template has a root (no copy is made), else the asset's name, kept
/// in fallback.
const std::string& TemplateName(const engine::Prefab& prefab, std::string& fallback) {
    if (const engine::GameObject* root = prefab.Root()) {
        return root->Name();
    }
    fallback = prefab.Name();
    return fallback;
}

/// Whether the object is named after the template (copies are), without building the name.
bool IsNamedAfter(const engine::GameObject& object, const engine::Prefab* prefab) {
    if (!prefab) {
        return false;
    }
    const engine::GameObject* root = prefab->Root();
    return root ? object.Name() == root->Name() : object.Name() == prefab->Name();
}

/// Shown by the manager and neither closing nor on its way to destruction.
bool IsOpen(const UIElement& e) {
    return e.GetGameObject().ActiveSelf() && !e.Removed() && !e.IsClosing();
}

} // namespace

void UIManager::Reflect(engine::TypeBuilder<UIManager>& t) {
    t.Field("m_messageBoxPrefab", &UIManager::m_messageBoxPrefab)
        .Field("m_privacyPolicyPrefab", &UIManager::m_privacyPolicyPrefab)
        .Field("m_privacyPolicyBannerPrefab", &UIManager::m_privacyPolicyBannerPrefab)
        .Field("m_privacyPolicyLayer", &UIManager::m_privacyPolicyLayer)
        .Field("m_blackBackgroundPrefab", &UIManager::m_blackBackgroundPrefab)
        .Field("m_safeAreaChild", &UIManager::m_safeAreaChild);
}

void UIManager::Awake() {
    m_numOpenMessageBoxes = 0;
}

void UIManager::OnDestroy() {
    // The manager normally lives as long as the application; a destroyed one must not be called.
    if (m_subscribed) {
        engine::SceneManager::activeSceneChanged.Unsubscribe(this, &UIManager::OnActiveSceneChanged);
        m_subscribed = false;
    }
    if (s_instance.Get() == this) {
        s_instance = nullptr;
    }
}

void UIManager::Init(IPrivacyPolicySaveData* privacyPolicySaveData, IPrivacyPolicyIsIngame*,
                     int messageBoxLayer, int popupWindowLayer, int blackBackgroundLayer) {
    s_instance = this;
    m_canvas = GetGameObject().GetComponent<engine::Canvas>();
    UISafeArea* safeArea = m_safeAreaChild.Get();
    m_parentOfElements =
        safeArea ? &safeArea->GetGameObject() : (m_canvas ? &m_canvas->GetGameObject() : &GetGameObject());
    if (!m_subscribed) {
        engine::SceneManager::activeSceneChanged.Subscribe(this, &UIManager::OnActiveSceneChanged);
        m_subscribed = true;
    }
    m_startChildIndex = int(m_parentOfElements->ChildCount());
    m_privacyPolicySaveData = privacyPolicySaveData;
    m_messageBoxLayer = messageBoxLayer;
    m_popupWindowLayer = popupWindowLayer;
    m_blackBackgroundLayer = blackBackgroundLayer;
    // With a consent template the step is done once the window, shown through ShowPrivacyPolicy,
    // has closed again (Update); Init never shows it by itself.
    if (m_privacyPolicyPrefab) {
        return;
    }
    engine::Debug::LogWarning("No privacy policy prefab assigned!");
    m_isPrivacyPolicyDone = true;
}

bool UIManager::IsPrivacyPolicyWindowActive() const {
    const UIElement* window = m_privacyPolicy.Get();
    return window && window->IsActiveAndEnabled();
}

UIPrivacyPolicy* UIManager::ShowPrivacyPolicy(bool forceShow, PrivacyPolicyState state) {
    const engine::Prefab* prefab = m_privacyPolicyPrefab.get();
    if (!prefab || !prefab->Root() || !prefab->Root()->GetComponent<UIPrivacyPolicy>()) {
        engine::Debug::LogError(
            "UIManager: the privacy policy template is missing or has no UIPrivacyPolicy");
        return nullptr;
    }
    auto* window = static_cast<UIPrivacyPolicy*>(
        ActivateUniqueUIElement(prefab, UILifeTime::Permanent, false, m_privacyPolicyLayer));
    if (!window) {
        return nullptr;
    }
    m_privacyPolicy = window;
    window->Enable(m_privacyPolicySaveData, forceShow, state);
    return window;
}

void UIManager::Update() {
    if (!m_isPrivacyPolicyDone && m_privacyPolicy && !IsPrivacyPolicyWindowActive()) {
        m_isPrivacyPolicyDone = true;
    }
    std::erase_if(m_destroyWhenClosed, [](const engine::Ref<UIElement>& ref) {
        UIElement* e = ref.Get();
        if (e && e->IsClosing()) {
            return false;
        }
        if (e) {
            engine::Destroy(&e->GetGameObject());
        }
        return true;
    });
    // A popup destroyed or deactivated behind the manager's back stops counting here.
    ShowBackgroundWhilePopupsOpen();
}

UIElement* UIManager::ElementAt(int childIndex) const {
    engine::GameObject* parent = m_parentOfElements.Get();
    if (!parent || childIndex < 0 || size_t(childIndex) >= parent->ChildCount()) {
        return nullptr;
    }
    return parent->ChildAt(size_t(childIndex))->GetComponent<UIElement>();
}

UIElement* UIManager::AddUIElementInternal(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                                           const engine::Vector3& anchoredPosition,
                                           bool bSetOtherElementsNonInteractable, int layer) {
    engine::GameObject* parent = m_parentOfElements.Get();
    if (!parent) {
        engine::Debug::LogError("UIManager: elements can be added only after Init");
        return nullptr;
    }
    if (!elementTemplate || !elementTemplate->Root() || !elementTemplate->Root()->GetComponent<UIElement>()) {
        engine::Debug::LogError("UIManager: the element template is missing or has no UIElement on its root");
        return nullptr;
    }
    std::string fallbackName;
    const std::string& name = TemplateName(*elementTemplate, fallbackName);
    engine::GameObject* copyObject = engine::Instantiate(*elementTemplate, &parent->GetTransform());
    if (!copyObject) {
        return nullptr;
    }
    UIElement* copy = copyObject->GetComponent<UIElement>();
    copy->Construct(name, lifeTime, layer);
    if (auto* rt = copyObject->GetComponent<engine::RectTransform>()) {
        rt->SetAnchoredPosition3D(anchoredPosition);
    }
    // The first live copy of a name is the one registered.
    engine::Ref<UIElement>& registered = m_elementMap[name];
    if (!registered) {
        registered = copy;
    }
    UpdateSiblingIndex(copy);
    if (IsBelowOpenModal(*copy)) {
        copy->SetInteractable(false);
    }
    if (bSetOtherElementsNonInteractable) {
        SetElementsNonInteractable(copy, copyObject->GetTransform().GetSiblingIndex());
    }
    return copy;
}

UIElement* UIManager::AddUIElement(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                                   bool bSetOtherElementsNonInteractable, int layer) {
    engine::Vector3 position{0.f};
    if (elementTemplate && elementTemplate->Root()) {
        if (const auto* rt = elementTemplate->Root()->GetComponent<engine::RectTransform>()) {
            position = rt->AnchoredPosition3D();
        }
    }
    return AddUIElement(elementTemplate, lifeTime, position, bSetOtherElementsNonInteractable, layer);
}

UIElement* UIManager::AddUIElement(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                                   const engine::Vector3& anchoredPosition,
                                   bool bSetOtherElementsNonInteractable, int layer) {
    UIElement* copy = AddUIElementInternal(elementTemplate, lifeTime, anchoredPosition,
                                           bSetOtherElementsNonInteractable, layer);
    if (copy) {
        OnElementStateChanged(copy, true);
    }
    return copy;
}

UIElement* UIManager::ActivateUniqueUIElement(const engine::Prefab* elementTemplate, UILifeTime lifeTime,
                                              bool bSetOtherElementsNonInteractable, int layer) {
    if (!elementTemplate) {
        engine::Debug::LogError("UIManager: no element template to activate");
        return nullptr;
    }
    std::string fallbackName;
    const std::string& name = TemplateName(*elementTemplate, fallbackName);
    UIElement* element = GetUIElement(name);
    bool justAdded;
    if (element) {
        element->Construct(name, lifeTime, layer);
        // Off and on again, so its disabling and enabling reactions run (a window opens again).
        element->GetGameObject().SetActive(false);
        element->GetGameObject().SetActive(true);
        element->SetInteractable(true);
        OnElementStateChanged(element, true);
        justAdded = false;
    } else {
        element = AddUIElement(elementTemplate, lifeTime, false, layer);
        if (!element) {
            return nullptr;
        }
        justAdded = true;
    }
    UpdateSiblingIndex(element);
    // Shown under an open modal element, it waits for that one to close like the rest below it.
    if (IsBelowOpenModal(*element)) {
        element->SetInteractable(false);
    }
    if (bSetOtherElementsNonInteractable) {
        SetElementsNonInteractable(element, element->GetTransform().GetSiblingIndex());
    }
    OnUniqueElementActivated(element, lifeTime, justAdded);
    return element;
}

UIElement* UIManager::GetUIElement(const engine::Prefab* elementTemplate) const {
    std::string fallbackName;
    return elementTemplate ? GetUIElement(TemplateName(*elementTemplate, fallbackName)) : nullptr;
}

UIElement* UIManager::GetUIElement(const std::string& name) const {
    auto it = m_elementMap.find(name);
    if (it == m_elementMap.end()) {
        return nullptr;
    }
    UIElement* element = it->second.Get();
    return element && !element->Removed() ? element : nullptr;
}

void UIManager::UpdateSiblingIndex(UIElement* element) {
    engine::GameObject* parent = m_parentOfElements.Get();
    if (!parent || !element) {
        return;
    }
    // Sorted in a list kept between calls (taken out while in use).
    std::vector<UIElement*> elements = std::move(m_siblingOrder);
    elements.clear();
    for (size_t i = size_t(m_startChildIndex); i < parent->ChildCount(); ++i) {
        if (UIElement* e = parent->ChildAt(i)->GetComponent<UIElement>()) {
            e->SetPrevIndex(int(i));
            elements.push_back(e);
        }
    }
    std::sort(elements.begin(), elements.end(), [](const UIElement* a, const UIElement* b) {
        if (a->Layer() == b->Layer()) {
            return a->PrevIndex() < b->PrevIndex();
        }
        return a->Layer() < b->Layer();
    });
    // In increasing order each placement leaves the earlier ones where they are.
    for (size_t k = 0; k < elements.size(); ++k) {
        elements[k]->GetTransform().SetSiblingIndex(m_startChildIndex + int(k));
    }
    PlaceAfterItsLayer(elements, element);
    m_siblingOrder = std::move(elements);
}

void UIManager::PlaceAfterItsLayer(const std::vector<UIElement*>& elements, UIElement* element) const {
    const auto found = std::find(elements.begin(), elements.end(), element);
    if (found == elements.end()) {
        return;
    }
    for (size_t q = size_t(found - elements.begin()); q < elements.size(); ++q) {
        if (elements[q]->Layer() > element->Layer()) {
            element->GetTransform().SetSiblingIndex(m_startChildIndex + int(q) - 1);
            return;
        }
    }
    element->GetTransform().SetAsLastSibling();
}

void UIManager::SetElementsNonInteractable(UIElement* newElement, int end) {
    newElement->SetHasDisabledOthers(true);
    for (int i = m_startChildIndex; i < end; ++i) {
        UIElement* e = ElementAt(i);
        if (e && e != newElement && e->GetGameObject().ActiveSelf()) {
            e->SetInteractable(false);
        }
    }
}

bool UIManager::IsBelowOpenModal(const UIElement& element) const {
    engine::GameObject* parent = m_parentOfElements.Get();
    if (!parent || element.GetGameObject().Parent() != parent) {
        return false;
    }
    for (size_t i = element.GetTransform().GetSiblingIndex() + 1; i < parent->ChildCount(); ++i) {
        const UIElement* e = ElementAt(int(i));
        if (e && e->HasDisabledOthers() && IsOpen(*e)) {
            return true;
        }
    }
    return false;
}

void UIManager::RestoreInteractivityBelow(int top, const UIElement* closing) {
    engine::GameObject* parent = m_parentOfElements.Get();
    if (!parent) {
        return;
    }
    // Another open modal element above keeps everything below it locked (two message boxes
    // closed oldest first: the HUD stays locked while the newer box is open).
    for (int i = top; i < int(parent->ChildCount()); ++i) {
        const UIElement* e = ElementAt(i);
        if (e && e != closing && e->HasDisabledOthers() && IsOpen(*e)) {
            return;
        }
    }
    for (int i = top - 1; i >= m_startChildIndex; --i) {
        UIElement* e = ElementAt(i);
        if (!e || e == closing || !IsOpen(*e)) {
            continue;
        }
        e->SetInteractable(true);
        if (e->HasDisabledOthers()) {
            // The next modal level down keeps the elements below it disabled.
            break;
        }
    }
}

void UIManager::RemoveInternal(UIElement* element, FinalAction finalAction) {
    element->SetInteractable(false);
    element->StartClose(finalAction);
    OnElementStateChanged(element, false);
    if (element->HasDisabledOthers() && element->GetGameObject().Parent() == m_parentOfElements.Get()) {
        RestoreInteractivityBelow(element->GetTransform().GetSiblingIndex(), element);
    }
}

void UIManager::DeactivateUIElement(UIElement* element) {
    if (element && element->GetGameObject().ActiveSelf() && !element->IsClosing()) {
        RemoveInternal(element, FinalAction::DisableSelf);
    }
}

void UIManager::RemoveUIElement(UIElement* element) {
    if (!element || element->Removed()) {
        return;
    }
    m_elementMap.erase(element->GetGameObject().Name());
    element->SetRemoved(true);
    // A window already closing (towards being disabled) ignores a second closing; it is
    // destroyed once that closing is over, rather than left behind inactive and unreachable.
    if (element->IsClosing()) {
        m_destroyWhenClosed.emplace_back(element);
    }
    RemoveInternal(element, FinalAction::DestroySelf);
}

bool UIManager::CountsAsPopup(const UIElement& element) const {
    // The banner never counts, nor the background itself, whatever its layer.
    return element.Layer() >= m_popupWindowLayer &&
           !IsNamedAfter(element.GetGameObject(), m_privacyPolicyBannerPrefab.get()) &&
           !IsNamedAfter(element.GetGameObject(), m_blackBackgroundPrefab.get());
}

int UIManager::PopupWindowCount() const {
    const engine::GameObject* parent = m_parentOfElements.Get();
    int count = 0;
    for (int i = m_startChildIndex; parent && size_t(i) < parent->ChildCount(); ++i) {
        const UIElement* e = ElementAt(i);
        count += e && IsOpen(*e) && CountsAsPopup(*e) ? 1 : 0;
    }
    return count;
}

void UIManager::OnElementStateChanged(UIElement* element, bool) {
    // The count follows the elements themselves; only the background has to catch up. Elements
    // that do not count (the background among them, shown from here) change nothing.
    if (element && CountsAsPopup(*element)) {
        ShowBackgroundWhilePopupsOpen();
    }
}

void UIManager::ShowBackgroundWhilePopupsOpen() {
    if (!m_blackBackgroundPrefab) {
        return;
    }
    const bool popupOpen = PopupWindowCount() > 0;
    UIElement* background = m_blackBackground.Get();
    const bool shown = background && IsOpen(*background);
    if (popupOpen && !shown) {
        m_blackBackground = ActivateUniqueUIElement(m_blackBackgroundPrefab.get(), UILifeTime::Permanent,
                                                    false, m_blackBackgroundLayer);
    } else if (!popupOpen && background) {
        DeactivateUIElement(background);
        m_blackBackground = nullptr;
    }
}

UIMessageBox* UIManager::OpenMessageBox(const std::string& title, const std::string& message,
                                        int responseMask, OnMessageBoxCallback callback, std::any userData,
                                        bool isError) {
    auto* box = dynamic_cast<UIMessageBox*>(
        AddUIElement(m_messageBoxPrefab.get(), UILifeTime::Permanent, true, m_messageBoxLayer));
    if (!box) {
        engine::Debug::LogError("UIManager: the message box template has no UIMessageBox");
        return nullptr;
    }
    box->SetTitle(title);
    box->SetMessage(message);
    box->SetButtonTypeMask(responseMask);
    box->SetOnClickedCallback(std::move(callback));
    box->SetUserData(std::move(userData));
    box->SetIsError(isError);
    EventManager::QueueEvent(std::make_unique<MessageBoxEvent>(true, isError, responseMask));
    ++m_numOpenMessageBoxes;
    return box;
}

void UIManager::CloseMessageBox(UIMessageBox* messageBox) {
    if (!messageBox) {
        return;
    }
    --m_numOpenMessageBoxes;
    RemoveUIElement(messageBox);
    EventManager::QueueEvent(
        std::make_unique<MessageBoxEvent>(false, messageBox->IsError(), messageBox->ResponseMask()));
}

void UIManager::OnActiveSceneChanged(engine::Scene*, engine::Scene*) {
    engine::GameObject* parent = m_parentOfElements.Get();
    if (!parent) {
        return;
    }
    // Destruction is deferred to the end of the frame, so the walk sees every child. The elements
    // are marked removed at once: they stop counting as open popups and as modal levels now.
    int topModal = -1;
    for (size_t i = size_t(m_startChildIndex); i < parent->ChildCount(); ++i) {
        engine::GameObject* child = parent->ChildAt(i);
        UIElement* element = child->GetComponent<UIElement>();
        if (element && element->LifeTime() == UILifeTime::CurrentScene) {
            if (element->HasDisabledOthers() && IsOpen(*element)) {
                topModal = int(i);
            }
            element->SetRemoved(true);
            engine::Destroy(child);
            m_elementMap.erase(child->Name());
        }
    }
    ShowBackgroundWhilePopupsOpen();
    // A modal element that went with the scene no longer keeps the elements below it locked.
    if (topModal >= 0) {
        RestoreInteractivityBelow(topModal, nullptr);
    }
}

} // namespace helpers
