// The boot scene: the delay on real time, the game scene loaded in the background with the bar
// following the load (scaled by the smoothing timer), or at once with the bar never moving.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneSource.h"
#include "game/boot/BootUp.h"

using namespace engine;
using game::BootUp;

namespace {

struct BootSettings {
    bool loadAsync = true;
    bool smooth = true;
    bool withBar = true;
};

/// Scene 0 holds the boot component (with its bar as a child), scene 1 one object "GameRoot".
class BootScenes final : public ISceneSource {
public:
    explicit BootScenes(BootSettings s) : settings(s) {}
    int SceneCount() const override { return 2; }
    std::string SceneName(int i) const override { return i == 0 ? "Boot" : "Game"; }
    bool BuildScene(int i, std::vector<std::unique_ptr<GameObject>>& roots) override {
        if (i == 0) {
            auto boot = GameObject::CreateDetached("Boot");
            auto* component = boot->AddComponent<BootUp>();
            component->m_loadAsync = settings.loadAsync;
            component->m_smooth = settings.smooth;
            boot->AdoptChild(GameObject::CreateDetached("LoadingBar"));
            roots.push_back(std::move(boot));
        } else {
            roots.push_back(GameObject::CreateDetached("GameRoot"));
        }
        return true;
    }
    BootSettings settings;
};

class BootUpTest : public testing_support::EngineFixture {
protected:
    void Boot(BootSettings settings) {
        m_source = std::make_unique<BootScenes>(settings);
        EngineConfig config;
        config.scenes = m_source.get();
        CreateEngine(std::move(config));
        Engine().LoadScene(0);
        if (settings.withBar) {
            Boot()->m_loadingBar = GameObject::Find("LoadingBar");
        }
    }
    BootUp* Boot() {
        GameObject* go = GameObject::Find("Boot");
        return go ? go->GetComponent<BootUp>() : nullptr;
    }
    bool GameLoaded() { return GameObject::Find("GameRoot") != nullptr; }

    std::unique_ptr<BootScenes> m_source;
};

TEST_F(BootUpTest, WaitsFiveSecondsThenLoadsTheGameSceneInTheBackgroundWithTheBarFilling) {
    Boot({});
    double seconds = 0;
    auto frame = [&] {
        Frames(1, 0.05);
        seconds += 0.05;
    };
    while (Boot() && !Boot()->AsyncOperation() && seconds < 10) {
        EXPECT_EQ(Boot()->LoadingBarFill(), 0.f);
        frame();
    }
    ASSERT_NE(Boot(), nullptr);
    ASSERT_NE(Boot()->AsyncOperation(), nullptr);
    EXPECT_GT(seconds, 4.99);
    EXPECT_LT(seconds, 5.1);
    EXPECT_FALSE(GameLoaded());

    // Hold the prepared scene back (as a slow device would) to watch the bar: it follows the load's
    // progress, scaled by the smoothing timer, and never goes back.
    auto* operation = const_cast<AsyncOperation*>(Boot()->AsyncOperation());
    operation->allowSceneActivation = false;
    std::vector<float> fills;
    for (int i = 0; i < 60; ++i) {
        frame();
        ASSERT_NE(Boot(), nullptr);
        fills.push_back(Boot()->LoadingBarFill());
        EXPECT_LE(fills.back(), Boot()->LoadingTimer().Progress() + 1e-6f);
    }
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_GT(fills.front(), 0.f);
    EXPECT_LT(fills.front(), 0.1f) << "the smoothing keeps the bar from jumping ahead";
    EXPECT_NEAR(fills.back(), operation->Progress(), 1e-4f)
        << "the timer has run out: the load's own progress";
    EXPECT_FALSE(GameLoaded());

    operation->allowSceneActivation = true;
    frame();
    EXPECT_TRUE(GameLoaded());
    EXPECT_EQ(Boot(), nullptr) << "the boot scene is gone with its component";
}

TEST_F(BootUpTest, LoadingAtOnceNeverMovesTheBar) {
    Boot({.loadAsync = false});
    double seconds = 0;
    while (!GameLoaded() && seconds < 10) {
        if (BootUp* boot = Boot()) {
            EXPECT_EQ(boot->LoadingBarFill(), 0.f);
            EXPECT_EQ(boot->AsyncOperation(), nullptr);
        }
        Frames(1, 0.05);
        seconds += 0.05;
    }
    ASSERT_TRUE(GameLoaded());
    EXPECT_GT(seconds, 5.0);
    EXPECT_LT(seconds, 5.2) << "loaded in the frame the delay elapsed";
}

TEST_F(BootUpTest, WithoutABarTheLoadStillHappens) {
    Boot({.withBar = false});
    Frames(120, 0.05);
    EXPECT_TRUE(GameLoaded());
}

} // namespace
