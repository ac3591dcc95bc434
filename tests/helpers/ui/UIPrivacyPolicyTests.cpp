// The consent window, its banner and its link buttons on a headless canvas: the page walk, what
// every button stores and saves, the immediate close when consent was given before, the
// single-page variant, the toggle sounds, the banner's visibility rule, and links opened only
// through the address allow-list.
#include "RecordingPlatform.h"
#include "UIManagerTestSupport.h"

#include "engine/core/Application.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "helpers/audio/BaseAudioManager2D.h"
#include "helpers/audio/BaseSoundNames.h"
#include "helpers/ui/IPrivacyPolicySaveData.h"
#include "helpers/ui/UIHyperLinkButton.h"
#include "helpers/ui/UIPrivacyPolicy.h"
#include "helpers/ui/UIPrivacyPolicyBanner.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using namespace helpers;
using namespace testing_support;

namespace {

/// The stored flags in memory, and how often they were saved (with the values at each save).
class FakeSaveData final : public IPrivacyPolicySaveData {
public:
    // The field order matters, because the tests write these values in braces: {false, true,
    // false} means analytics only. The toggle helpers and the case table name analytics first, so
    // the two orders are easily mixed up.
    struct Flags {
        bool advertising = false;
        bool analytics = false;
        bool seen = false;
        bool operator==(const Flags&) const = default;
    };
    bool HasUserConsentAdvertising() override { return flags.advertising; }
    bool HasUserConsentAnalytics() override { return flags.analytics; }
    void SetHasUserConsentAdvertising(bool on) override { flags.advertising = on; }
    void SetHasUserConsentAnalytics(bool on) override { flags.analytics = on; }
    bool HasSeenPrivacyPolicy() override { return flags.seen; }
    void SetHasSeenPrivacyPolicy(bool on) override { flags.seen = on; }
    // Keeps a copy of the flags as they are at this call. A value set after a save shows up only
    // in the next entry, which lets a test check the order of storing and saving.
    void Save() override { saves.push_back(flags); }

    Flags flags;
    std::vector<Flags> saves;
};

/// Records the ids of the sounds asked for.
class SoundLog final : public BaseAudioManager2D {
    ENGINE_COMPONENT(SoundLog, BaseAudioManager2D)
public:
    static void Reflect(TypeBuilder<SoundLog>& t) { (void)t; }
    // Plays nothing and only notes the id, so the tests can count sounds without audio.
    void PlaySound(std::string_view soundId) override { played.emplace_back(soundId); }
    int Count(std::string_view soundId) const {
        return int(std::count(played.begin(), played.end(), std::string(soundId)));
    }
    std::vector<std::string> played;
};

// Creates the child directly under its parent, so nothing has to be adopted afterwards. The
// reference stays valid as long as the parent keeps the child.
GameObject& Child(GameObject& parent, const std::string& name, Vector2 position = {0, 0},
                  Vector2 size = {300, 100}) {
    GameObject* go = GameObject::Create(name, &parent.GetTransform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->m_sizeDelta = size;
    rt->SetAnchoredPosition(position);
    return *go;
}

// The same name may be used on several pages: the lists in ConsentWindow hold the buttons
// themselves, and the names are never looked up.
Button* MakeButton(GameObject& parent, const std::string& name, Vector2 position) {
    GameObject& go = Child(parent, name, position);
    go.AddComponent<Image>();
    return go.AddComponent<Button>();
}

Toggle* MakeToggle(GameObject& parent, const std::string& name, Vector2 position) {
    GameObject& go = Child(parent, name, position, {120, 120});
    go.AddComponent<Image>();
    auto* toggle = go.AddComponent<Toggle>();
    // Designed off: the window's creation turns it on.
    toggle->m_isOn = false;
    return toggle;
}

/// The link button template: a button with a label inside.
std::shared_ptr<Prefab> LinkButtonTemplate() {
    auto root = GameObject::CreateDetached("LinkButton");
    root->AddComponent<RectTransform>()->m_sizeDelta = {300, 80};
    root->AddComponent<Image>();
    root->AddComponent<Button>();
    root->AddComponent<UIHyperLinkButton>();
    auto label = GameObject::CreateDetached("Label");
    label->AddComponent<RectTransform>();
    // No link entry uses this text, so the labels read back later prove that each copy was given
    // its own.
    label->AddComponent<Text>()->SetText("designed label");
    root->AdoptChild(std::move(label));
    auto prefab = std::make_shared<Prefab>();
    prefab->SetRoot(std::move(root));
    return prefab;
}

// With the default value there are no entries and no template, which is what the tests without
// links use.
struct Links {
    std::vector<PrivacyPolicyLink> entries;
    std::shared_ptr<Prefab> buttonTemplate;
};

/// The consent window: four pages (the buttons of the first on the first, the toggles and accept
/// on the third), a links parent, no animation. Single-page: accept all and close only.
std::shared_ptr<Prefab> ConsentWindow(bool singleState, const Links& links = {}) {
    // The lambda captures singleState and links by reference. That is sound because MakeTemplate
    // runs it before returning and does not keep it.
    return MakeTemplate<UIPrivacyPolicy>(
        "PrivacyPolicy", {900, 1400}, [&](GameObject& root, UIPrivacyPolicy& w) {
            w.m_singleState = singleState;
            if (singleState) {
                w.m_buttonsAcceptAll = {MakeButton(root, "AcceptAll", {0, -300})};
                w.m_buttonsClose = {MakeButton(root, "Close", {0, -450})};
                // The single-page variant stops here, so its pages, toggles, accept button and
                // links parent stay unset. The tests for it must not touch them.
                return;
            }
            // The position in this list is the page number and has to follow the order of
            // PrivacyPolicyState: Welcome is 0, HowWeUseYourData 1, DataSettingsManager 2 and
            // DataSettingsWarning 3.
            const char* names[] = {"Welcome", "HowWeUseYourData", "DataSettings", "Warning"};
            for (const char* name : names) {
                w.m_stateObjs.emplace_back(&Child(root, name, {0, 0}, {900, 1400}));
            }
            GameObject& welcome = *w.m_stateObjs[0];
            GameObject& settings = *w.m_stateObjs[2];
            GameObject& warning = *w.m_stateObjs[3];
            // One button for each page that offers this answer. They share a list, and Press picks
            // the one whose page is shown.
            w.m_buttonsAcceptAll = {MakeButton(welcome, "AcceptAll", {0, -300}),
                                    MakeButton(settings, "AcceptAll", {0, -450}),
                                    MakeButton(warning, "AcceptAll", {0, -300})};
            w.m_buttonsClose = {MakeButton(welcome, "Close", {0, -450})};
            w.m_buttonsHowWeUseYourData = {MakeButton(welcome, "How", {0, 0})};
            w.m_buttonsManageDataSettings = {MakeButton(welcome, "Manage", {0, 150}),
                                             MakeButton(*w.m_stateObjs[1], "Manage", {0, 150}),
                                             MakeButton(warning, "Manage", {0, 150})};
            // Accept exists on the settings page only, next to the toggles it reads, so a test has
            // to open that page before pressing it.
            w.m_buttonsAccept = {MakeButton(settings, "Accept", {0, -300})};
            w.m_toggleAcceptAnalytics = MakeToggle(settings, "Analytics", {0, 300});
            w.m_toggleAcceptAdvertising = MakeToggle(settings, "Advertising", {0, 100});
            // Hangs on the root and not on a page, so switching pages does not hide the links.
            w.m_linksParent = Child(root, "Links", {0, 600}, {900, 200}).GetComponent<RectTransform>();
            w.m_privacyPolicyLinks = links.entries;
            w.m_linkButtonPrefab = links.buttonTemplate;
        });
}

// Adds a sound log and a fake storage to the manager fixture. A test calls InitWith first, then
// Show, and then presses buttons. The storage is handed over by address, so tests reset m_save by
// assigning to it and do not replace the object.
class PrivacyPolicyFixture : public UIManagerFixture {
protected:
    void SetUp() override {
        UIManagerFixture::SetUp();
        // Added before any window is made, so a sound during the window's creation would be
        // counted too.
        m_sounds = m_canvasObject->AddComponent<SoundLog>();
    }
    /// The manager with this consent template and the fake storage.
    void InitWith(std::shared_ptr<Prefab> consentTemplate) {
        m_template = std::move(consentTemplate);
        // Has to be set before Init, which looks at it to decide whether the consent step is open
        // or already done.
        m_manager->m_privacyPolicyPrefab = m_template;
        m_manager->Init(&m_save, nullptr, 2, 1, -1);
    }
    UIPrivacyPolicy& Show(bool forceShow, PrivacyPolicyState state = PrivacyPolicyState::Welcome) {
        // An ASSERT cannot be used in a function that returns a value, hence EXPECT.
        UIPrivacyPolicy* w = m_manager->ShowPrivacyPolicy(forceShow, state);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    static bool IsOpen(const UIPrivacyPolicy& w) { return w.GetGameObject().ActiveSelf(); }
    /// Which pages are shown, in page order.
    static std::vector<bool> PagesShown(const UIPrivacyPolicy& w) {
        std::vector<bool> shown;
        for (const auto& page : w.m_stateObjs) {
            shown.push_back(page->ActiveSelf());
        }
        return shown;
    }
    /// The first button of a list that is on a shown page (as a player sees it), pressed.
    static void Press(const std::vector<Ref<Button>>& buttons) {
        for (const auto& b : buttons) {
            // Asks for the state in the hierarchy, because a button on a hidden page is still
            // active itself; only its page is switched off.
            if (b->GetGameObject().ActiveInHierarchy()) {
                b->Press();
                return;
            }
        }
        // Without this, a press that found no button would do nothing, and a test expecting no
        // change would pass by mistake.
        ADD_FAILURE() << "no button of the list is shown";
    }
    static void SetToggles(UIPrivacyPolicy& w, bool analytics, bool advertising) {
        // These calls count as changes made by the player, so each one that alters a value also
        // adds a toggle sound to the log.
        w.m_toggleAcceptAnalytics->SetIsOn(analytics);
        w.m_toggleAcceptAdvertising->SetIsOn(advertising);
    }

    FakeSaveData m_save;
    SoundLog* m_sounds = nullptr;
    std::shared_ptr<Prefab> m_template;
};

using Flags = FakeSaveData::Flags;

} // namespace

TEST_F(PrivacyPolicyFixture, InitWithAConsentTemplateLeavesTheStepOpenUntilTheWindowHasClosed) {
    InitWith(ConsentWindow(false));
    EXPECT_FALSE(m_manager->IsPrivacyPolicyDone());
    EXPECT_FALSE(m_log.Contains(LogLevel::Error, "")) << "the check is there: ShowPrivacyPolicy";
    // Frames alone must not finish the step: the window has to have been shown and closed first.
    Frames(2);
    EXPECT_FALSE(m_manager->IsPrivacyPolicyDone()) << "never shown";
    EXPECT_FALSE(m_manager->IsPrivacyPolicyWindowActive());

    UIPrivacyPolicy& w = Show(false);
    EXPECT_EQ(w.Layer(), 10000);
    EXPECT_TRUE(m_manager->IsPrivacyPolicyWindowActive());
    Frames(2);
    EXPECT_FALSE(m_manager->IsPrivacyPolicyDone()) << "still open";
    Press(w.m_buttonsAcceptAll);
    // The window is inactive as soon as the press returns, but the manager's flag follows one
    // frame later. Code that waits for the step must poll the flag and not expect it within the
    // click.
    EXPECT_FALSE(IsOpen(w));
    EXPECT_FALSE(m_manager->IsPrivacyPolicyDone()) << "from the next frame on";
    Frames(1);
    EXPECT_TRUE(m_manager->IsPrivacyPolicyDone());

    // Shown again (forced), the flag stays true: it never goes back.
    EXPECT_EQ(&Show(true), &w) << "one unique copy";
    Frames(1);
    EXPECT_TRUE(m_manager->IsPrivacyPolicyDone());
}

TEST_F(PrivacyPolicyFixture, AFirstShowWalksThePagesWithTheStoredConsentsAndNoSound) {
    InitWith(ConsentWindow(false));
    UIPrivacyPolicy& w = Show(false, PrivacyPolicyState::Welcome);
    EXPECT_EQ(w.State(), PrivacyPolicyState::Welcome);
    EXPECT_EQ(PagesShown(w), (std::vector<bool>{true, false, false, false}));
    // False proves something here: the toggles are designed off, turned on at creation and then
    // set from the empty storage when the window is enabled. Without that last step they would
    // read true.
    EXPECT_FALSE(w.m_toggleAcceptAnalytics->IsOn()) << "set from storage";
    EXPECT_FALSE(w.m_toggleAcceptAdvertising->IsOn());
    EXPECT_EQ(m_sounds->Count(BaseSoundNames::toggle), 0) << "neither the creation nor Enable sounds";

    Press(w.m_buttonsHowWeUseYourData);
    EXPECT_EQ(w.State(), PrivacyPolicyState::HowWeUseYourData);
    EXPECT_EQ(PagesShown(w), (std::vector<bool>{false, true, false, false}));
    // The list has buttons on pages 0, 1 and 3. With page 1 shown, Press takes the second one.
    Press(w.m_buttonsManageDataSettings);
    EXPECT_EQ(w.State(), PrivacyPolicyState::DataSettingsManager);
    EXPECT_EQ(PagesShown(w), (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(m_save.saves.empty()) << "walking stores nothing";
    EXPECT_TRUE(IsOpen(w));
}

TEST_F(PrivacyPolicyFixture, EveryWayOutStoresWhatItShouldAndSaves) {
    struct Case {
        const char* name;
        bool analytics, advertising; ///< the toggles before the button
        const char* button;          ///< "accept", "acceptAll" or "close"
        Flags stored;                ///< after the button
        bool closes;
        size_t saves; ///< Save calls: one for the consents, one more for the closing
    };
    // Accept closes only when both toggles are on; otherwise it stores them as they are and leads
    // to the warning page. Accept all turns both on first. Close keeps the toggles as they are and
    // still marks the policy as seen: with only advertising on, the stored flags are {true, false,
    // true}.
    const Case cases[] = {
        {"accept with only analytics", true, false, "accept", {false, true, false}, false, 1},
        {"accept with both", true, true, "accept", {true, true, true}, true, 2},
        {"accept with neither", false, false, "accept", {false, false, false}, false, 1},
        {"accept all with neither", false, false, "acceptAll", {true, true, true}, true, 2},
        {"accept all with advertising", false, true, "acceptAll", {true, true, true}, true, 2},
        {"close with neither", false, false, "close", {false, false, true}, true, 2},
        {"close with only advertising", false, true, "close", {true, false, true}, true, 2},
    };
    InitWith(ConsentWindow(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place because the manager holds the address of m_save. This also empties the
        // list of saves, so the counts below belong to one case.
        m_save = FakeSaveData{};
        // Forced, so the window opens whatever is stored. The page is chosen to fit the button:
        // accept is on the settings page, the other two on the welcome page.
        UIPrivacyPolicy& w =
            Show(true, std::string(c.button) == "accept" ? PrivacyPolicyState::DataSettingsManager
                                                         : PrivacyPolicyState::Welcome);
        // Has to come after Show, since enabling the window sets the toggles from the storage and
        // would overwrite earlier values.
        SetToggles(w, c.analytics, c.advertising);
        if (std::string(c.button) == "accept") {
            Press(w.m_buttonsAccept);
        } else if (std::string(c.button) == "acceptAll") {
            Press(w.m_buttonsAcceptAll);
        } else {
            Press(w.m_buttonsClose);
        }
        EXPECT_EQ(m_save.flags, c.stored);
        EXPECT_EQ(IsOpen(w), !c.closes);
        // An ASSERT, because the next check reads the first entry and must not run on an empty
        // list.
        ASSERT_EQ(m_save.saves.size(), c.saves);
        // The seen flag is false in the first snapshot even when the case ends with it true: it is
        // stored and saved in a second step, when the window closes. For "accept with both" the
        // snapshots are {true, true, false} and {true, true, true}.
        const Flags consentsSaved{c.stored.advertising, c.stored.analytics, false};
        EXPECT_EQ(m_save.saves[0], consentsSaved) << "the consents are saved before the seen flag";
        // These cases left the window open on the warning page. It is closed here, so the next
        // case starts from a closed window as the others do.
        if (!c.closes) {
            EXPECT_EQ(w.State(), PrivacyPolicyState::DataSettingsWarning);
            EXPECT_EQ(PagesShown(w), (std::vector<bool>{false, false, false, true}));
            // From the warning page, accept all closes with both consents.
            Press(w.m_buttonsAcceptAll);
            EXPECT_EQ(m_save.flags, (Flags{true, true, true}));
            EXPECT_FALSE(IsOpen(w));
        }
        Frames(1);
    }
}

TEST_F(PrivacyPolicyFixture, WithConsentGivenBeforeItClosesAtOnceUnlessForced) {
    InitWith(ConsentWindow(false));
    m_save.flags = {true, true, true};
    UIPrivacyPolicy& w = Show(false, PrivacyPolicyState::DataSettingsManager);
    EXPECT_FALSE(IsOpen(w)) << "closed in the same call";
    // The settings page was asked for, but the window closes before it changes page, so it keeps
    // the state it was created with.
    EXPECT_EQ(w.State(), PrivacyPolicyState::Welcome) << "page unchanged";
    // One save only, for the closing: nothing was answered, so the consents are not saved
    // separately.
    EXPECT_EQ(m_save.saves, (std::vector<Flags>{{true, true, true}})) << "the seen flag stored again";
    // The window opens and closes inside a single call to the manager, and the popup count has to
    // balance even then.
    EXPECT_EQ(m_manager->PopupWindowCount(), 0);
    Frames(1);
    EXPECT_TRUE(m_manager->IsPrivacyPolicyDone());

    // Not seen before, or a consent missing: it shows the state asked for.
    for (Flags stored : {Flags{true, true, false}, Flags{true, false, true}, Flags{false, true, true}}) {
        // Each of the three sets lacks exactly one flag, so none of the conditions for closing at
        // once can be dropped unnoticed.
        m_save.flags = stored;
        Show(false, PrivacyPolicyState::DataSettingsManager);
        EXPECT_TRUE(IsOpen(w));
        EXPECT_EQ(w.State(), PrivacyPolicyState::DataSettingsManager);
        EXPECT_EQ(w.m_toggleAcceptAdvertising->IsOn(), stored.advertising);
        EXPECT_EQ(w.m_toggleAcceptAnalytics->IsOn(), stored.analytics);
        // Closes the window without pressing a button, so that the next round really opens it
        // again. The flags are overwritten at the top of the loop.
        m_manager->DeactivateUIElement(&w);
    }

    // Forced (the banner's button, the settings window): shown on the toggle page even with every
    // consent given.
    m_save.flags = {true, true, true};
    Show(true, PrivacyPolicyState::DataSettingsManager);
    EXPECT_TRUE(IsOpen(w));
    EXPECT_EQ(w.State(), PrivacyPolicyState::DataSettingsManager);
    // The toggles took different stored values over these showings, and none of those changes may
    // sound.
    EXPECT_EQ(m_sounds->Count(BaseSoundNames::toggle), 0);
}

TEST_F(PrivacyPolicyFixture, TogglesSoundOnlyWhenThePlayerOrAcceptAllChangesThem) {
    InitWith(ConsentWindow(false));
    // Analytics on, advertising off: the two toggles start out different, so enabling has one
    // value of each kind to set in silence.
    m_save.flags = {false, true, false};
    UIPrivacyPolicy& w = Show(false, PrivacyPolicyState::DataSettingsManager);
    EXPECT_EQ(m_sounds->Count(BaseSoundNames::toggle), 0) << "Enable sets them silently";

    w.m_toggleAcceptAdvertising->SetIsOn(true);
    // Back to off, so that accept all finds advertising off and analytics on, and has exactly one
    // toggle left to change.
    w.m_toggleAcceptAdvertising->SetIsOn(false);
    EXPECT_EQ(m_sounds->Count(BaseSoundNames::toggle), 2) << "each change sounds";
    EXPECT_EQ(m_save.flags, (Flags{false, true, false})) << "a toggle stores nothing";
    EXPECT_TRUE(m_save.saves.empty());

    // Accept all switches on the one toggle that is off: one more sound.
    Press(w.m_buttonsAcceptAll);
    // Two sounds from the player's changes plus one for advertising. Analytics was on already, and
    // setting it to the same value makes no sound.
    EXPECT_EQ(m_sounds->Count(BaseSoundNames::toggle), 3);
}

TEST_F(PrivacyPolicyFixture, TheSinglePageVariantCountsEveryWayOutAsFullConsent) {
    InitWith(ConsentWindow(true));
    for (const char* button : {"close", "acceptAll"}) {
        SCOPED_TRACE(button);
        // Cleared for each button, so the stored result of one way out cannot pass for the
        // other's.
        m_save = FakeSaveData{};
        UIPrivacyPolicy& w = Show(true, PrivacyPolicyState::DataSettingsManager);
        // There are no page objects in this variant, so setting the state must not reach into the
        // empty page list.
        EXPECT_EQ(w.State(), PrivacyPolicyState::DataSettingsManager) << "the state is kept, no pages";
        Press(std::string(button) == "close" ? w.m_buttonsClose : w.m_buttonsAcceptAll);
        EXPECT_FALSE(IsOpen(w));
        // There are no toggles to read, so close stores both consents as well, unlike close in the
        // window with pages.
        EXPECT_EQ(m_save.flags, (Flags{true, true, true}));
        // As with pages: one save for the consents and one for the seen flag at the closing.
        EXPECT_EQ(m_save.saves.size(), 2u);
        Frames(1);
    }
    // Seen before: without force it closes at once whatever the stored consents.
    m_save.flags = {false, false, true};
    // Only the seen flag is set, with both consents missing. The window with pages would stay open
    // for such a storage; this one closes.
    UIPrivacyPolicy& w = Show(false);
    EXPECT_FALSE(IsOpen(w));
    EXPECT_EQ(m_sounds->Count(BaseSoundNames::toggle), 0);
}

TEST_F(PrivacyPolicyFixture, LinkButtonsAreMadePerEntryAndOpenOnlyWhatTheAllowListAccepts) {
    // Lives on the stack while the application holds its address, which is why the services are
    // set back to null before the test ends.
    RecordingPlatform platform;
    Application::SetPlatformServices(&platform);
    Links links;
    links.buttonTemplate = LinkButtonTemplate();
    links.entries = {{"Privacy policy", "https://holdrun.example.org/privacy"},
                     {"", "https://holdrun.example.org/terms"},
                     {"Local file", "file:///etc/passwd"},
                     {"Script", "javascript:alert(1)"},
                     {"Nothing", ""}};
    // The entries go into the template before Init; the buttons are then made when the window is
    // created from it.
    InitWith(ConsentWindow(false, links));
    UIPrivacyPolicy& w = Show(false);
    // Each entry gets a button, including those with a refused or an empty address: the check
    // comes when a link is pressed, not when the button is made.
    ASSERT_EQ(w.LinkButtons().size(), links.entries.size());
    std::vector<std::string> labels;
    for (const auto& b : w.LinkButtons()) {
        // The buttons have to hang under the copy's links parent. Reading it from w and not from
        // the template is what checks that.
        EXPECT_EQ(b->GetGameObject().Parent(), &w.m_linksParent->GetGameObject());
        labels.push_back(b->GetGameObject().GetComponentInChildren<Text>()->GetText());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Privacy policy", "https://holdrun.example.org/terms",
                                                "Local file", "Script", "Nothing"}))
        << "an empty text shows the address";

    // All five buttons are pressed in entry order. Only the two https addresses may reach the
    // platform, in that order.
    for (const auto& b : w.LinkButtons()) {
        b->m_button->Press();
    }
    EXPECT_EQ(platform.opened, (std::vector<std::string>{"https://holdrun.example.org/privacy",
                                                         "https://holdrun.example.org/terms"}));
    // Two warnings from five presses: two addresses were opened, and the empty one is neither
    // opened nor reported as refused.
    EXPECT_EQ(m_log.Count(LogLevel::Warning, "OpenURL refused"), 2) << "file and script addresses";
    EXPECT_EQ(m_save.saves.size(), 0u) << "a link stores nothing";
    // Has to happen before platform goes out of scope, or the application would keep the address
    // of a dead object.
    Application::SetPlatformServices(nullptr);
}

TEST_F(PrivacyPolicyFixture, TheBannerShowsWhileAConsentIsMissingOnceTheStepIsDone) {
    auto bannerTemplate = MakeTemplate<UIPrivacyPolicyBanner>(
        "PrivacyPolicyBanner", {500, 120}, [](GameObject& root, UIPrivacyPolicyBanner& b) {
            // The part that is shown and hidden is a child, while the banner component sits on the
            // root. Hiding the banner therefore does not deactivate the component that decides
            // when to show it again.
            GameObject& shown = Child(root, "Shown", {0, 0}, {500, 120});
            b.m_bannerObjToEnable = &shown;
            shown.AddComponent<Image>();
            b.m_buttonOpenPrivacyPolicy = shown.AddComponent<Button>();
        });
    m_manager->m_privacyPolicyBannerPrefab = bannerTemplate;
    InitWith(ConsentWindow(false));
    auto* banner = static_cast<UIPrivacyPolicyBanner*>(
        m_manager->AddUIElement(bannerTemplate.get(), UILifeTime::Permanent, false, 1));
    // Hands over the storage the banner reads the consents from. Without this call it stays
    // hidden, as the next test shows.
    banner->Create(nullptr, &m_save);
    EXPECT_EQ(m_manager->PopupWindowCount(), 0) << "named like the banner template: no popup";
    // Taken from the live copy: the reference was set on the template, and the copy has to point
    // to its own child.
    GameObject& shown = *banner->m_bannerObjToEnable;

    struct Case {
        bool advertising, analytics, stepDone;
        bool shown;
    };
    // The banner is shown when the step is done and at least one consent is missing. The cases
    // with the step open must come first, because the done flag never returns to false within a
    // test.
    const Case cases[] = {
        {false, false, false, false}, {false, true, false, false}, {true, true, false, false},
        {true, true, true, false},    {false, false, true, true},  {true, false, true, true},
        {false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "advertising " << c.advertising << ", analytics " << c.analytics
                                        << ", step done " << c.stepDone);
        // Runs once, at the first case that needs the step done; the later cases find the flag
        // already set.
        if (c.stepDone && !m_manager->IsPrivacyPolicyDone()) {
            // Shown and closed (with the consents kept as stored): the step is done from the next frame.
            UIPrivacyPolicy& w = Show(true);
            // Closed through the manager and not by a button, since every way out by button would
            // store consents of its own.
            m_manager->DeactivateUIElement(&w);
            Frames(1);
            ASSERT_TRUE(m_manager->IsPrivacyPolicyDone());
        }
        m_save.flags.advertising = c.advertising;
        m_save.flags.analytics = c.analytics;
        // The consents were changed in the storage without telling the banner, so it needs a frame
        // to look at them again.
        Frames(1);
        EXPECT_EQ(shown.ActiveSelf(), c.shown);
    }

    // Its button opens the window on the toggle page, even with every consent given.
    m_save.flags = {true, true, true};
    Frames(1);
    ASSERT_FALSE(shown.ActiveSelf());
    // With every consent given the banner hides itself, so it is switched on by hand for the
    // press. No frame may run in between, or it would be hidden again.
    shown.SetActive(true);
    banner->m_buttonOpenPrivacyPolicy->Press();
    ASSERT_TRUE(m_manager->IsPrivacyPolicyWindowActive());
    auto* w = static_cast<UIPrivacyPolicy*>(m_manager->GetUIElement("PrivacyPolicy"));
    // The window opens and stays open although the consents are complete, so the banner has to ask
    // for a forced showing.
    EXPECT_EQ(w->State(), PrivacyPolicyState::DataSettingsManager);
}

TEST_F(PrivacyPolicyFixture, ABannerWithoutCreateStaysHiddenAndSaysWhy) {
    auto bannerTemplate = MakeTemplate<UIPrivacyPolicyBanner>(
        "PrivacyPolicyBanner", {500, 120},
        [](GameObject& root, UIPrivacyPolicyBanner& b) { b.m_bannerObjToEnable = &Child(root, "Shown"); });
    Init(); // no consent template: the step is done at once
    auto* banner = m_manager->AddUIElement(bannerTemplate.get(), UILifeTime::Permanent, false, 0);
    // The step is done here, so only the missing Create keeps the banner hidden. Three frames give
    // an error repeated every frame the chance to show up in the count below.
    Frames(3);
    EXPECT_FALSE(static_cast<UIPrivacyPolicyBanner*>(banner)->m_bannerObjToEnable->ActiveSelf());
    EXPECT_EQ(m_log.Count(LogLevel::Error, "Create was not called"), 1) << "once, not every frame";
}
