// Windows: opening and closing with each animation type, clicks outside, and the item grid.
#include "UIManagerTestSupport.h"

#include "engine/core/Time.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace helpers;
using namespace testing_support;

// With no animation to wait for, StartClose runs the whole close before it returns: the window is
// inactive, the event is logged and IsClosing is already false again, all without a frame in
// between.
TEST_F(UIManagerFixture, AWindowWithoutAnimationClosesInTheSameCall) {
    Init();
    WindowEventLog log;
    auto t = MakeTemplate<TestWindow>("Win");
    auto* w = static_cast<TestWindow*>(
        m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"open:Win"}));
    w->StartClose(FinalAction::DisableSelf);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
    EXPECT_EQ(log.entries, (std::vector<std::string>{"open:Win", "close:Win"}));
    EXPECT_FALSE(w->IsClosing());

    // Inactive: DisableSelf leaves it alone without an event; DestroySelf destroys it.
    w->StartClose(FinalAction::DisableSelf);
    EXPECT_EQ(log.entries.size(), 2u);
    Ref<TestWindow> ref = w;
    w->StartClose(FinalAction::DestroySelf);
    EXPECT_EQ(log.entries.size(), 2u);
    // The Ref is checked after a frame, as the destruction need not be complete when StartClose
    // returns.
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(UIManagerFixture, AStepAnimatedWindowClosesAfterItsClosingAnimation) {
    Init();
    WindowEventLog log;
    auto data = OpenCloseData();
    auto t = MakeTemplate<TestWindow>("Win", {400, 300}, [&](GameObject& root, TestWindow& w) {
        w.m_animationType = WndAnimationType::WindowAnimator;
        root.AddComponent<UIWindowAnimator>()->m_animationData = data;
    });
    auto* w = static_cast<TestWindow*>(
        m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1));
    EXPECT_TRUE(w->IsPlayingAnimation());
    // 15 frames of 0.02 s make 0.3 s, enough for the opening of 0.2 s.
    Frames(15, 0.02);
    EXPECT_FALSE(w->IsPlayingAnimation()) << "opened after 0.2 s";

    m_manager->DeactivateUIElement(w);
    EXPECT_TRUE(w->IsClosing());
    EXPECT_FALSE(w->Interactable());
    m_manager->DeactivateUIElement(w);       // already closing: ignored
    // Had this call replaced the running close, the window would be destroyed at the end; the
    // checks below still find it, merely inactive.
    w->StartClose(FinalAction::DestroySelf); // ignored too
    // The close event comes when closing begins, not when the animation ends: no frame has run
    // since the request. The two ignored calls add no second event.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"open:Win", "close:Win"}));
    // The closing animation has to end between 0.2 s, reached here, and 0.4 s, reached after the
    // next ten frames.
    Frames(10, 0.02);
    EXPECT_TRUE(w->GetGameObject().ActiveSelf()) << "still closing at 0.2 s";
    EXPECT_LT(w->GetTransform().LocalScale().x, 0.5f);
    Frames(10, 0.02);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
    EXPECT_FALSE(w->IsClosing());

    // Shown again: the opening plays from the designed pose.
    m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1);
    Frames(15, 0.02);
    // Closing left the window shrunken; a scale of 1 shows that the opening ran in full on the
    // reused copy.
    EXPECT_NEAR(w->GetTransform().LocalScale().x, 1.f, 1e-5f);
    EXPECT_EQ(log.entries.back(), "open:Win");
}

TEST_F(UIManagerFixture, WindowAnimationsIgnoreTheTimeScale) {
    Init();
    auto data = OpenCloseData();
    auto t = MakeTemplate<TestWindow>("Win", {400, 300}, [&](GameObject& root, TestWindow& w) {
        w.m_animationType = WndAnimationType::WindowAnimator;
        root.AddComponent<UIWindowAnimator>()->m_animationData = data;
    });
    auto* w = m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1);
    Frames(15, 0.02);
    // Stopped only after the opening is done, so it is the close alone that has to finish on
    // unscaled time, with 20 frames of 0.02 s giving it 0.4 s.
    Time::SetTimeScale(0.f);
    m_manager->DeactivateUIElement(w);
    Frames(20, 0.02);
    Time::SetTimeScale(1.f);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
}

TEST_F(UIManagerFixture, ClicksOutsideCloseTheWindowWhenAsked) {
    Init();
    auto t = MakeTemplate<TestWindow>("Popup", {400, 300});
    auto* w = static_cast<TestWindow*>(
        m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1));
    w->SetOutOfBoundsReaction(WndOutOfBoundsReaction::Disable);
    // The two points are 760 apart vertically, more than the window's height of 300, so they
    // cannot both hit it.
    const Vector2 inside{540, 960};
    const Vector2 outside{540, 200};

    // Press inside, release outside: stays.
    PointerDown(inside);
    // Where the press began decides, not where it ends: this release outside does nothing, while
    // further down a press outside closes the window even though it is released inside.
    PointerUp(outside);
    EXPECT_TRUE(w->GetGameObject().ActiveSelf());
    // Not interactable: outside clicks are ignored.
    w->SetInteractable(false);
    Click(outside);
    EXPECT_TRUE(w->GetGameObject().ActiveSelf());
    w->SetInteractable(true);
    // Press outside, release inside: closes through the manager.
    PointerDown(outside);
    PointerUp(inside);
    EXPECT_FALSE(w->GetGameObject().ActiveSelf());
    EXPECT_EQ(m_manager->PopupWindowCount(), 0) << "closed as the manager closes";

    // Destroy removes it for good.
    auto* again = static_cast<TestWindow*>(
        m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1));
    again->SetOutOfBoundsReaction(WndOutOfBoundsReaction::Destroy);
    Ref<TestWindow> againRef = again;
    Click(outside);
    EXPECT_FALSE(againRef) << "removed and destroyed";
    EXPECT_EQ(m_manager->GetUIElement("Popup"), nullptr);
}

// Spawns the same seven items under different row settings and compares each position. The list
// keeps spawn order, so index i is enough to find the expected place.
TEST_F(UIManagerFixture, TheGridSpawnerFillsRowsLeftToRightThenDown) {
    Init();
    auto t = MakeTemplate<TestWindow>("Shop", {350, 600});
    auto* w = static_cast<TestWindow*>(
        m_manager->ActivateUniqueUIElement(t.get(), UILifeTime::Permanent, false, 1));
    auto item = GameObject::CreateDetached("Item");
    // A position other than zero tells the two modes apart: the table's cases ignore it, the last
    // spawn adds it.
    item->AddComponent<RectTransform>()->m_anchoredPosition = {5.f, 7.f, 0.f};

    struct Case {
        int perRowOverwrite;
        bool optimal;
        std::vector<Vector2> expected;
    };
    // With three per row, item i sits in column i % 3 and row i / 3, and each row goes 50 down:
    // item 6 lands at (0, -100). An overwrite of 0 without the optimal flag gives one item per
    // row, the same as an overwrite of 1.
    const Case cases[] = {
        {3, false, {{0, 0}, {100, 0}, {200, 0}, {0, -50}, {100, -50}, {200, -50}, {0, -100}}},
        {0, false, {{0, 0}, {0, -50}, {0, -100}, {0, -150}, {0, -200}, {0, -250}, {0, -300}}},
        {1, false, {{0, 0}, {0, -50}, {0, -100}, {0, -150}, {0, -200}, {0, -250}, {0, -300}}},
        // 350 wide with 100 between items: 3 per row.
        {0, true, {{0, 0}, {100, 0}, {200, 0}, {0, -50}, {100, -50}, {200, -50}, {0, -100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.perRowOverwrite) + (c.optimal ? " optimal" : ""));
        w->SpawnUIElements(*item, {0, 0}, {100, 50}, 7, c.perRowOverwrite, c.optimal, nullptr, false);
        ASSERT_EQ(w->SpawnedElements().size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            GameObject* copy = w->SpawnedElements()[i].Get();
            EXPECT_EQ(copy->Parent(), &w->GetGameObject());
            EXPECT_EQ(copy->GetComponent<RectTransform>()->AnchoredPosition(), c.expected[i]) << i;
        }
        w->GetGameObject().SetActive(false); // disabling destroys the items
        EXPECT_TRUE(w->SpawnedElements().empty());
        // Active again for the next round, which starts from an empty list because disabling has
        // just cleared it.
        w->GetGameObject().SetActive(true);
    }
    // From the template's own position, and kept on disabling when asked.
    w->SpawnUIElements(*item, {0, 0}, {100, 50}, 2, 3, false, nullptr, true);
    // The second item is one column along from the template's own place: 5 + 100 and 7.
    EXPECT_EQ(w->SpawnedElements()[1].Get()->GetComponent<RectTransform>()->AnchoredPosition(),
              (Vector2{105, 7}));
    // Destroying on disable is the default that the loop above relied on; switched off, both items
    // stay in the list after the window is disabled.
    w->SetAutoDestroySpawnedElementsOnDisable(false);
    w->GetGameObject().SetActive(false);
    EXPECT_EQ(w->SpawnedElements().size(), 2u);
}
