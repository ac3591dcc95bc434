// The buttons of the game's screens sound: the game scene from content, headless, with the recording
// audio backend; a press plays "button_click" and the release "button_click_release" through the
// content's audio manager and sound table, as a player's finger on each button would.
#include "ScratchDir.h"
#include "testing/AssetOrNull.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Backends.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/GameHost.h"
#include "game/audio/AudioManager.h"
#include "game/ui/GameUIManager.h"
#include "game/ui/HUD.h"
#include "game/ui/UIWinScreen.h"
#include "helpers/EventManager.h"
#include "helpers/audio/BaseSoundNames.h"
#include "helpers/audio/ButtonSoundHandler.h"
#include "helpers/ui/UIMessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace game;
namespace names = helpers::BaseSoundNames;

namespace {

// Runs the whole game headless and taps real buttons, then counts which clips reached the
// recording audio backend. SetUp starts the host and steps a few frames before it looks up the UI
// manager, the audio manager, the scripted input and the recorder. A tap goes from the scripted
// pointer through one stepped frame to the button and its sound, so nothing is heard until
// Frames() runs. A separate test without a host looks through the screen prefabs for buttons that
// carry no sound handler.
class ButtonSounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The event manager is static and shared by all tests in the process, so it is reset
        // before the host starts and again in TearDown.
        helpers::EventManager::ResetForTests();
        Screen::SetSize(540, 960);
        GameHost::Options options{HOLDRUN_CONTENT_DIR, m_data.string(), 1, nullptr, 1};
        options.backends = GameHost::Options::Backends::Headless;
        // A fatal failure in SetUp skips the test body, so the tests can use the pointers without
        // checking them.
        ASSERT_TRUE(m_host.Start(options));
        Frames(3);
        ASSERT_NE(GameUIManager::Instance(), nullptr);
        ASSERT_NE(AudioManager::Instance(), nullptr) << "the game scene's audio manager";
        m_input = GetScriptedInput(m_host.Engine());
        ASSERT_NE(m_input, nullptr);
        m_recorder = m_host.Engine().GetSystem<AudioSystem>()->Recorder();
        ASSERT_NE(m_recorder, nullptr);
    }
    void TearDown() override {
        helpers::EventManager::ResetForTests();
        Assets::ClearCache();
    }

    void Frames(int n, double dt = 1.0 / 60.0) { m_host.Engine().StepFrames(n, dt); }
    /// How often the sound's clip (from the content's sound table) has been played.
    int Plays(const char* soundId) const {
        const helpers::SoundData* data = AudioManager::Instance()->GetSoundData(soundId);
        EXPECT_TRUE(data && data->m_clip) << soundId << " is in the sound table";
        int count = 0;
        for (const auto& r : m_recorder->Records()) {
            // Clip path and volume together identify a sound; two table entries that share both
            // would be counted as one. The null checks are repeated because a failed EXPECT does
            // not stop the function.
            count += data && data->m_clip && r.clip == data->m_clip->Path() && r.volume == data->m_volume;
        }
        return count;
    }
    /// The screen's live copy once shown and opened.
    template <class Window> Window* Opened(const std::string& name) {
        // Waits at most 200 frames of 1/20 s, ten seconds of game time, for the opening animation
        // to end, and gives null after that. The cast is unchecked, so the caller must pair the
        // name with the right window type.
        for (int frame = 0; frame < 200; ++frame) {
            auto* shown = static_cast<Window*>(GameUIManager::Instance()->GetUIElement(name));
            if (shown && shown->GetGameObject().ActiveInHierarchy() && !shown->IsPlayingAnimation()) {
                return shown;
            }
            Frames(1, 1.0 / 20.0);
        }
        return nullptr;
    }

    /// A finger down on the button and up again: the click on the press frame, the release sound
    /// on the release frame.
    void ExpectPressAndReleaseSound(Button& button) {
        const Vector2 centre = button.GetComponent<RectTransform>()->ScreenRect().Center();
        // Counts taken before the press are the baseline, so sounds from earlier buttons do not
        // matter.
        const int clicks = Plays(names::button_click);
        const int releases = Plays(names::button_click_release);
        m_input->PointerDown(centre);
        Frames(1);
        EXPECT_EQ(Plays(names::button_click), clicks + 1) << "pressed";
        EXPECT_EQ(Plays(names::button_click_release), releases) << "not released yet";
        m_input->PointerUp();
        Frames(1);
        EXPECT_EQ(Plays(names::button_click), clicks + 1);
        EXPECT_EQ(Plays(names::button_click_release), releases + 1) << "released";
    }

    // Declared before m_host, so the data folder is destroyed after the host that uses it.
    testing_support::ScratchDir m_data{"holdrun-button-sounds"};
    GameHost m_host;
    ScriptedInput* m_input = nullptr;
    RecordingAudioBackend* m_recorder = nullptr;
};

} // namespace

TEST(ButtonSoundContent, EveryButtonOfTheGameScreensCarriesASoundHandler) {
    // No host is started here, so the component types and the content root are set up by hand
    // before the first prefab is loaded.
    GameHost::RegisterAllTypes();
    Assets::SetRoot(HOLDRUN_CONTENT_DIR);
    int buttons = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(HOLDRUN_CONTENT_DIR) / "ui")) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with(".prefab.json")) {
            continue;
        }
        SCOPED_TRACE(file);
        auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>("ui/" + file));
        ASSERT_TRUE(prefab && prefab->Root());
        std::vector<Button*> found;
        prefab->Root()->GetComponentsInChildren(found, true);
        for (Button* button : found) {
            ++buttons;
            EXPECT_NE(button->GetComponent<helpers::ButtonSoundHandler>(), nullptr)
                << button->GetGameObject().Name() << " is silent";
        }
    }
    // Without a lower bound, the test would pass on a folder where no button was found at all.
    EXPECT_GE(buttons, 7) << "restart, continue, retry and the four answers";
    Assets::ClearCache();
}

TEST_F(ButtonSounds, EveryScreenButtonPlaysItsPressAndReleaseSounds) {
    GameUIManager& ui = *GameUIManager::Instance();
    {
        SCOPED_TRACE("HUD restart");
        ExpectPressAndReleaseSound(*ui.m_hud()->m_buttonRestart);
    }
    Frames(2);

    ui.OnLevelCompleted(0);
    auto* win = Opened<UIWinScreen>("WinScreen");
    ASSERT_NE(win, nullptr);
    {
        SCOPED_TRACE("win continue");
        ExpectPressAndReleaseSound(*win->m_buttonContinue);
    }
    // Half a second of game time for the effects of the click, before the next screen is asked
    // for.
    Frames(10, 1.0 / 20.0);

    ui.OnLevelFailed(0);
    auto* lose = Opened<UILoseScreen>("LoseScreen");
    ASSERT_NE(lose, nullptr);
    {
        SCOPED_TRACE("lose retry");
        ExpectPressAndReleaseSound(*lose->m_buttonRetry);
    }
    Frames(10, 1.0 / 20.0);

    std::vector<int> answers;
    // 15 is 1 + 2 + 4 + 8, one bit for each of the four answers.
    helpers::UIMessageBox* box = ui.OpenMessageBox(
        "Title", "Message", 15,
        [&](helpers::MessageBoxResponse response, helpers::UIMessageBox*, const std::any&) {
            answers.push_back(int(response));
        },
        {}, false);
    ASSERT_NE(box, nullptr);
    Frames(10, 1.0 / 20.0);
    // The box stays open through all four presses, and the answers arrive in the order of
    // m_buttons.
    for (const auto& button : box->m_buttons) {
        SCOPED_TRACE("message box " + button->GetGameObject().Name());
        ExpectPressAndReleaseSound(*button);
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 4, 8})) << "each press was a click of its answer";
    // The callback holds a reference to the local answers, so the box is closed before the list
    // goes out of scope.
    ui.CloseMessageBox(box);
}
