// Scenes: loading at once and in the background, objects kept across loads, notifications.
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Scene.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {

std::vector<std::string> g_events;

class Marker : public Behaviour {
    ENGINE_COMPONENT(Marker, Behaviour)
public:
    void Awake() override { g_events.push_back(gameObject().name() + ":Awake"); }
    void OnDestroy() override { g_events.push_back(gameObject().name() + ":OnDestroy"); }
    void OnApplicationPause(bool paused) override { g_events.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { g_events.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { g_events.push_back("quit"); }
};

/// Asks for the game scene in its Update and notes, in LateUpdate, which scene is active.
class Loader : public Behaviour {
    ENGINE_COMPONENT(Loader, Behaviour)
public:
    void Update() override { SceneManager::LoadScene(1); }
    void LateUpdate() override { g_events.push_back("late:" + SceneManager::GetActiveScene().name()); }
};

/// Two scenes, each with one object named after it.
class TwoScenes final : public ISceneSource {
public:
    int SceneCount() const override { return 2; }
    std::string SceneName(int i) const override { return i == 0 ? "Boot" : "Game"; }
    bool BuildScene(int i, std::vector<std::unique_ptr<GameObject>>& roots) override {
        ++builds;
        auto root = GameObject::CreateDetached(i == 0 ? "boot-object" : "game-object");
        root->AddComponent<Marker>();
        roots.push_back(std::move(root));
        return true;
    }
    int builds = 0;
};

class SceneTest : public EngineFixture {
protected:
    void SetUp() override {
        g_events.clear();
        EngineConfig config;
        config.scenes = &source;
        CreateEngine(std::move(config));
        Engine().LoadScene(0); // between frames: at once
    }
    void TearDown() override {
        SceneManager::activeSceneChanged.Clear();
        EngineFixture::TearDown();
    }
    TwoScenes source;
};

TEST_F(SceneTest, LoadingReplacesTheSceneAtTheEndOfTheFrameAndKeepsDontDestroyOnLoadObjects) {
    EXPECT_EQ(Engine().ActiveScene().name(), "Boot");
    GameObject* kept = GameObject::Create("kept");
    kept->AddComponent<Marker>();
    DontDestroyOnLoad(kept);
    std::string changed;
    struct Listener {
        std::string* out;
        void OnChanged(Scene* from, Scene* to) { *out = from->name() + "->" + to->name(); }
    } listener{&changed};
    SceneManager::activeSceneChanged.Subscribe(&listener, &Listener::OnChanged);
    GameObject::Create("loader")->AddComponent<Loader>();
    g_events.clear();
    Frames(1);
    EXPECT_EQ(Engine().ActiveScene().name(), "Game");
    EXPECT_EQ(changed, "Boot->Game");
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"late:Boot", "boot-object:OnDestroy", "game-object:Awake"}));
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_EQ(GameObject::Find("boot-object"), nullptr);
}

TEST_F(SceneTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(1);
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.f);
    Frames(1);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    Frames(3);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(Engine().ActiveScene().name(), "Boot");
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_EQ(Engine().ActiveScene().name(), "Game");
    EXPECT_EQ(source.builds, 2);
}

TEST_F(SceneTest, ApplicationNotificationsReachActiveComponents) {
    g_events.clear();
    Engine().NotifyApplicationPause(true);
    Engine().NotifyApplicationPause(false);
    Engine().NotifyApplicationFocus(false);
    Engine().NotifyApplicationQuit();
    EXPECT_EQ(g_events, (std::vector<std::string>{"pause", "resume", "blur", "quit"}));
}

TEST_F(SceneTest, UnknownSceneIndexIsAnErrorAndKeepsTheScene) {
    SceneManager::LoadScene(5);
    Frames(1);
    EXPECT_EQ(Engine().ActiveScene().name(), "Boot");
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "build index 5"));
}

} // namespace
