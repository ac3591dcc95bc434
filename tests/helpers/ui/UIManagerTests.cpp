// The UI manager: drawing order by layer, unique elements, popups with the dimming background,
// modal levels and the scene-change clean-up.
#include "UIManagerTestSupport.h"

#include "engine/core/SceneManager.h"

using namespace engine;
using namespace helpers;
using namespace testing_support;

namespace {

// Drives the UI manager through the fixture and reads the results back as child order, popup
// count, interactivity and name lookups. The tests call Init first, build templates held in local
// shared pointers and hand the manager raw pointers to them. The manager makes copies, registers
// them under the template's name and places them by layer. Several checks depend on when
// destruction happens: a removed copy without a closing animation lasts until the end of the
// frame, so Frames(1) separates "unregistered" from "gone".
std::shared_ptr<Prefab> Window(const std::string& name) {
    return MakeTemplate<TestWindow>(name);
}
// The name given here is also the copy's name, so it serves for GetUIElement and in the expected
// child lists.
std::shared_ptr<Prefab> Empty(const std::string& name) {
    return MakeTemplate<UIEmptyElement>(name);
}

} // namespace

TEST_F(UIManagerFixture, InitFixesTheParentAndTheConsentFlag) {
    // SetUp only adds the component; the instance is set by Init. An instance left over from an
    // earlier test would show up here.
    EXPECT_EQ(UIManager::InstanceBase(), nullptr);
    // This child has to exist before Init, because StartChildIndex is 1 for the one child found at
    // that moment. Created later, it would be counted among the manager's own elements.
    GameObject::Create("Before", &m_canvasObject->GetTransform());
    Init();
    EXPECT_EQ(UIManager::InstanceBase(), m_manager);
    EXPECT_EQ(m_manager->Canvas(), m_canvas);
    EXPECT_EQ(m_manager->StartChildIndex(), 1);
    // The fixture assigns no consent template, so there is no window to wait for: Init marks the
    // step done at once and only warns.
    EXPECT_TRUE(m_manager->IsPrivacyPolicyDone());
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "No privacy policy prefab assigned!"));

    // Elements never move the child that was there before Init.
    auto hud = Empty("HUD");
    auto popup = Window("Popup");
    // Added in the reverse of the layer order on purpose. Popup (layer 1) goes in first, then HUD
    // (layer 0) has to slip in between Before and Popup.
    m_manager->AddUIElement(popup.get(), UILifeTime::Permanent, false, 1);
    m_manager->AddUIElement(hud.get(), UILifeTime::Permanent, false, 0);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"Before", "HUD", "Popup"}));
}

TEST_F(UIManagerFixture, ElementsAreOrderedByLayerAndReshownOnTopOfTheirLayer) {
    Init();
    auto bg = Empty("BlackBackground");
    // Set after Init, which is early enough: the background is not made until the first popup
    // opens.
    m_manager->m_blackBackgroundPrefab = bg;
    auto hud = Empty("HUD");
    auto win = Window("Win");
    auto lose = Window("Lose");
    auto box = Window("Box");
    // The box comes first but has the highest layer, so each later element has to be inserted
    // below it. Win and Lose share layer 1, where the order of showing decides: Win, then Lose.
    // The background goes beneath even the HUD of layer 0.
    m_manager->AddUIElement(box.get(), UILifeTime::Permanent, false, 2);
    m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 1);
    m_manager->ActivateUniqueUIElement(hud.get(), UILifeTime::Permanent, false, 0);
    m_manager->ActivateUniqueUIElement(lose.get(), UILifeTime::Permanent, false, 1);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"BlackBackground", "HUD", "Win", "Lose", "Box"}));

    // Re-showing the win screen lifts it above the lose screen, not above the message box.
    m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 1);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"BlackBackground", "HUD", "Lose", "Win", "Box"}));
}

TEST_F(UIManagerFixture, UniqueElementsAreReusedUntilRemoved) {
    Init();
    auto win = Window("Win");
    // The cast holds because the template's root carries a TestWindow as its element; the call
    // itself returns the base type.
    auto* first = static_cast<TestWindow*>(
        m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGameObject().Name(), "Win");
    EXPECT_EQ(first->enables, 1);
    // Both values are changed from their defaults, so that the checks after the second showing
    // prove a reset and not merely an untouched copy.
    first->SetHasDisabledOthers(true);
    first->SetInteractable(false);

    auto* again = m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 0);
    EXPECT_EQ(again, first);
    // Nothing deactivated the copy between the two calls, so the second enabling comes from the
    // showing itself. Code in OnEnable must therefore cope with running again on an open window.
    EXPECT_EQ(first->enables, 2) << "its enabling runs again";
    EXPECT_FALSE(first->HasDisabledOthers());
    EXPECT_TRUE(first->Interactable());

    // A removed copy (still closing) is not reused: a new one is made and registered.
    m_manager->RemoveUIElement(first);
    // The name is free as soon as RemoveUIElement returns, although the object still exists until
    // the frame ends.
    EXPECT_EQ(m_manager->GetUIElement("Win"), nullptr);
    auto* fresh = m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 0);
    // Comparing the addresses means something only because no frame has run since the removal:
    // first is still allocated, so the new copy cannot have been given its address.
    EXPECT_NE(fresh, first);
    EXPECT_EQ(m_manager->GetUIElement("Win"), fresh);

    // Two plain additions: the first is registered; removing the second unregisters the name.
    auto item = Empty("Item");
    UIElement* a = m_manager->AddUIElement(item.get(), UILifeTime::Permanent, false, 0);
    // AddUIElement makes a new copy each time, unlike ActivateUniqueUIElement, but the name keeps
    // pointing to the first one.
    UIElement* b = m_manager->AddUIElement(item.get(), UILifeTime::Permanent, false, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(m_manager->GetUIElement("Item"), a);
    m_manager->RemoveUIElement(b);
    // Removal drops the entry by name and not by pointer: taking b away also makes a impossible to
    // find, while a itself stays active on the canvas.
    EXPECT_EQ(m_manager->GetUIElement("Item"), nullptr);
    EXPECT_TRUE(a->GetGameObject().ActiveSelf());
    m_manager->RemoveUIElement(b); // a second removal does nothing
}

TEST_F(UIManagerFixture, PopupsBringUpOneDimmingBackground) {
    Init();
    auto bg = Empty("BlackBackground");
    m_manager->m_blackBackgroundPrefab = bg;
    auto win = Window("Win");
    auto lose = Window("Lose");
    auto hud = Empty("HUD");
    m_manager->ActivateUniqueUIElement(hud.get(), UILifeTime::Permanent, false, 0);
    EXPECT_EQ(m_manager->PopupWindowCount(), 0) << "below the popup layer";

    UIElement* w = m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 1);
    // The test never adds this element; the manager made it from the background template when Win,
    // the first popup, opened.
    UIElement* background = m_manager->GetUIElement("BlackBackground");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(m_manager->PopupWindowCount(), 1);
    UIElement* l = m_manager->ActivateUniqueUIElement(lose.get(), UILifeTime::Permanent, false, 1);
    EXPECT_EQ(m_manager->PopupWindowCount(), 2);
    // The four children are the background, HUD, Win and Lose.
    EXPECT_EQ(m_manager->ParentOfElements()->ChildCount(), 4u) << "no second background";

    // The count goes from 2 to 1, so the background has to stay. Only the next closing, from 1 to
    // 0, may hide it.
    m_manager->DeactivateUIElement(w);
    EXPECT_TRUE(background->GetGameObject().ActiveSelf());
    m_manager->DeactivateUIElement(l);
    EXPECT_EQ(m_manager->PopupWindowCount(), 0);
    EXPECT_FALSE(background->GetGameObject().ActiveSelf()) << "deactivated";
    EXPECT_EQ(m_manager->GetUIElement("BlackBackground"), background) << "kept for reuse";

    // Win was deactivated and not removed, so this shows the same copy w again and the count rises
    // from 0 to 1.
    m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 1);
    EXPECT_TRUE(background->GetGameObject().ActiveSelf()) << "the same background again";
    m_manager->DeactivateUIElement(m_manager->GetUIElement("Win"));

    // A closing without an opening: logged and clamped; deactivating an inactive element does nothing.
    m_manager->DeactivateUIElement(w);
    EXPECT_EQ(m_manager->PopupWindowCount(), 0);
    // A plain addition, so this is a second Win beside the registered, inactive one. It counts as
    // a popup while it is open.
    UIElement* extra = m_manager->AddUIElement(win.get(), UILifeTime::Permanent, false, 1);
    m_log.Clear();
    m_manager->RemoveUIElement(extra);
    // The HUD is on layer 0 and was never counted, so removing it must not lower the count either.
    m_manager->RemoveUIElement(m_manager->AddUIElement(hud.get(), UILifeTime::Permanent, false, 0));
    EXPECT_EQ(m_manager->PopupWindowCount(), 0);
    EXPECT_FALSE(m_log.Contains(LogLevel::Error, "popup window count < 0"));
}

TEST_F(UIManagerFixture, ExtraClosingsLeaveTheCountAtZeroAndBannersNeverCount) {
    Init();
    auto banner = Window("Banner");
    m_manager->m_privacyPolicyBannerPrefab = banner;
    // Layer 5 is well above the layer where popups start, so only the match with the banner
    // template keeps this element out of the count.
    m_manager->ActivateUniqueUIElement(banner.get(), UILifeTime::Permanent, false, 5);
    EXPECT_EQ(m_manager->PopupWindowCount(), 0);

    auto win = Window("Win");
    UIElement* w = m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 1);
    m_manager->DeactivateUIElement(w);
    // Closing an element the manager never counted open, through the removal path.
    UIElement* again = m_manager->ActivateUniqueUIElement(win.get(), UILifeTime::Permanent, false, 1);
    m_manager->DeactivateUIElement(again);
    ASSERT_EQ(m_manager->PopupWindowCount(), 0);
    // The reference is taken before the removal because a raw pointer cannot tell that its object
    // is gone; a Ref turns false.
    Ref<UIElement> againRef = again;
    m_manager->RemoveUIElement(again); // inactive but not removed yet: a closing of a closed popup
    EXPECT_FALSE(m_log.Contains(LogLevel::Error, "popup window count < 0"));
    EXPECT_EQ(m_manager->PopupWindowCount(), 0);
    // The window has no closing animation, so one frame is enough. Removing an element that is
    // already inactive must still destroy it.
    Frames(1);
    EXPECT_FALSE(againRef) << "removed: destroyed";
}

TEST_F(UIManagerFixture, ModalElementsGiveInteractivityBackLevelByLevel) {
    Init();
    auto plainT = Window("Plain");
    auto bT = Window("B");
    auto aT = Window("A");
    UIElement* plain = m_manager->AddUIElement(plainT.get(), UILifeTime::Permanent, false, 0);
    // Modal on layer 1: it locks Plain on layer 0. A, added next on layer 2, locks B as well, so
    // at that point only A reacts.
    UIElement* b = m_manager->AddUIElement(bT.get(), UILifeTime::Permanent, true, 1);
    EXPECT_FALSE(plain->Interactable());
    UIElement* a = m_manager->AddUIElement(aT.get(), UILifeTime::Permanent, true, 2);
    EXPECT_FALSE(b->Interactable());
    EXPECT_TRUE(a->Interactable());

    // Closing A frees only what A alone was holding. B becomes usable again, but Plain is still
    // below the open modal B.
    m_manager->DeactivateUIElement(a);
    EXPECT_TRUE(b->Interactable());
    EXPECT_FALSE(plain->Interactable()) << "B still holds the elements below it";
    m_manager->DeactivateUIElement(b);
    EXPECT_TRUE(plain->Interactable());
}

TEST_F(UIManagerFixture, ASceneChangeDestroysCurrentSceneElementsOnly) {
    Init();
    auto sceneT = Window("ScenePopup");
    auto keepT = Window("Keep");
    UIElement* sceneOnly =
        m_manager->ActivateUniqueUIElement(sceneT.get(), UILifeTime::CurrentScene, false, 1);
    UIElement* keep = m_manager->ActivateUniqueUIElement(keepT.get(), UILifeTime::Permanent, false, 0);
    ASSERT_EQ(m_manager->PopupWindowCount(), 1);
    // Taken while the element is alive, to observe its destruction after the raw pointer has
    // become unusable.
    Ref<UIElement> sceneRef = sceneOnly;

    // The notification is raised directly, without loading a scene, and with the same scene as
    // both arguments. The clean-up goes by each element's lifetime and has to work without a
    // difference between the two.
    SceneManager::activeSceneChanged.Invoke(&Engine().ActiveScene(), &Engine().ActiveScene());
    EXPECT_EQ(m_manager->GetUIElement("ScenePopup"), nullptr);
    EXPECT_EQ(m_manager->GetUIElement("Keep"), keep);
    // The count is already right when the notification returns, one frame before the object really
    // goes.
    EXPECT_EQ(m_manager->PopupWindowCount(), 0) << "a destroyed popup is no open popup";
    Frames(1);
    EXPECT_FALSE(sceneRef) << "destroyed at the end of the frame";
    EXPECT_TRUE(keep->GetGameObject().ActiveSelf());
}

TEST_F(UIManagerFixture, ADestroyedManagerLeavesTheSceneNotification) {
    Init();
    // Destroyed on the spot, without waiting for the end of the frame. The fixture's m_manager
    // dangles from here on, so nothing after this line may use it.
    DestroyImmediate(m_manager);
    EXPECT_EQ(UIManager::InstanceBase(), nullptr);
    // There is no expectation to check: the test passes if the call returns normally. A listener
    // left registered would run on the destroyed manager.
    SceneManager::activeSceneChanged.Invoke(&Engine().ActiveScene(), &Engine().ActiveScene());
}

TEST_F(UIManagerFixture, TheCountAndTheBackgroundFollowTheOpenPopupsWhateverTheOrderOfCalls) {
    Init();
    auto bg = Empty("BlackBackground");
    m_manager->m_blackBackgroundPrefab = bg;
    auto plainT = Window("Plain");
    auto sceneT = Window("ScenePopup");
    auto data = OpenCloseData();
    // The only template here whose closing takes time: 0.2 s to open and 0.3 s to close, from
    // OpenCloseData.
    auto animatedT = MakeTemplate<TestWindow>("Animated", {400, 300}, [&](GameObject& root, TestWindow& w) {
        w.m_animationType = WndAnimationType::WindowAnimator;
        root.AddComponent<UIWindowAnimator>()->m_animationData = data;
    });
    // Before the first popup there is no background at all, so a missing one counts as not shown.
    auto backgroundShown = [&] {
        UIElement* b = m_manager->GetUIElement("BlackBackground");
        return b && b->GetGameObject().ActiveSelf();
    };
    // Expects exactly one open popup after each showing. A sequence therefore has to start with
    // none open, and showing an open popup again must not count it twice.
    auto show = [&](const std::shared_ptr<Prefab>& t, UILifeTime lifeTime = UILifeTime::Permanent) {
        UIElement* e = m_manager->ActivateUniqueUIElement(t.get(), lifeTime, false, 1);
        EXPECT_EQ(m_manager->PopupWindowCount(), 1);
        EXPECT_TRUE(backgroundShown());
        return e;
    };
    struct Sequence {
        const char* name;
        std::function<void()> run;
    };
    // The sequences run in this order on one manager, so a count left wrong by one of them also
    // fails the next. Copies that were only deactivated, such as Plain, are reused later.
    const Sequence sequences[] = {
        {"shown again while open, then closed once",
         [&] {
             UIElement* w = show(plainT);
             EXPECT_EQ(show(plainT), w) << "the same copy, still one open popup";
             m_manager->DeactivateUIElement(w);
         }},
        {"a current-scene popup destroyed by a scene change",
         [&] {
             show(sceneT, UILifeTime::CurrentScene);
             SceneManager::activeSceneChanged.Invoke(&Engine().ActiveScene(), &Engine().ActiveScene());
         }},
        {"deactivated, then removed while it closes",
         [&] {
             Ref<UIElement> w = show(animatedT);
             // 15 frames of 0.02 s make 0.3 s, longer than the opening of 0.2 s, so the closing
             // starts from a fully open window.
             Frames(15, 0.02);
             m_manager->DeactivateUIElement(w.Get());
             // The closing is already playing when the removal arrives. It must neither cut the
             // animation short nor be forgotten once the animation ends.
             m_manager->RemoveUIElement(w.Get());
             // 0.1 s of the 0.3 s closing has passed here; the 15 frames further down bring it to
             // 0.4 s, past its end.
             Frames(5, 0.02);
             EXPECT_TRUE(w) << "still playing its closing";
             Frames(15, 0.02);
             EXPECT_FALSE(w) << "destroyed once closed, not left behind inactive";
         }},
        {"destroyed behind the manager's back",
         [&] {
             // Destroys the object directly, with no call to the manager, so the count and the
             // background have to recover without a Deactivate or Remove.
             Destroy(&show(plainT)->GetGameObject());
             Frames(2);
         }},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        sequence.run();
        EXPECT_EQ(m_manager->PopupWindowCount(), 0);
        EXPECT_FALSE(backgroundShown());
    }
    EXPECT_FALSE(m_log.Contains(LogLevel::Error, "popup window count < 0"));
}

TEST_F(UIManagerFixture, WhatIsBelowAModalElementStaysLockedWhileAnyModalAboveIsOpen) {
    Init();
    auto plainT = Window("Plain");
    auto loseT = Window("Lose");
    auto boxT = Window("Box");
    auto sceneBoxT = Window("SceneBox");
    UIElement* plain = m_manager->AddUIElement(plainT.get(), UILifeTime::Permanent, false, 0);
    // Both boxes come from one template on one layer. The newer modal locks the older one too, so
    // a lock reaches earlier elements of the same layer.
    UIElement* older = m_manager->AddUIElement(boxT.get(), UILifeTime::Permanent, true, 2);
    UIElement* newer = m_manager->AddUIElement(boxT.get(), UILifeTime::Permanent, true, 2);
    ASSERT_FALSE(plain->Interactable());
    ASSERT_FALSE(older->Interactable());

    // The older box closes first: the newer one still holds everything below it.
    m_manager->RemoveUIElement(older);
    // Giving everything back whenever some modal closes would fail here: Plain has to wait for the
    // last modal above it.
    EXPECT_FALSE(plain->Interactable());
    EXPECT_TRUE(newer->Interactable());
    // Shown below the open box, an element waits for it like the rest.
    UIElement* lose = m_manager->ActivateUniqueUIElement(loseT.get(), UILifeTime::Permanent, false, 1);
    EXPECT_FALSE(lose->Interactable());
    m_manager->RemoveUIElement(newer);
    EXPECT_TRUE(plain->Interactable());
    EXPECT_TRUE(lose->Interactable());

    // A modal element that goes with the scene gives the elements below it back.
    m_manager->AddUIElement(sceneBoxT.get(), UILifeTime::CurrentScene, true, 2);
    ASSERT_FALSE(plain->Interactable());
    // Here the scene change closes the modal, not a call to Remove, and the lock has to be
    // released by that path as well.
    SceneManager::activeSceneChanged.Invoke(&Engine().ActiveScene(), &Engine().ActiveScene());
    EXPECT_TRUE(plain->Interactable());
    EXPECT_TRUE(lose->Interactable());
}
