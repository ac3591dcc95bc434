// Scenes: loading at once and in the background, objects kept across loads, notifications.
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSource.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {

std::vector<std::string> g_events;

class Marker : public Behaviour {
    ENGINE_COMPONENT(Marker, Behaviour)
public:
    void Awake() override { g_events.push_back(GetGameObject().Name() + ":Awake"); }
    void OnDestroy() override { g_events.push_back(GetGameObject().Name() + ":OnDestroy"); }
    void OnApplicationPause(bool paused) override { g_events.push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { g_events.push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { g_events.push_back("quit"); }
};

/// Asks for the game scene in its Update and notes, in LateUpdate, which scene is active.
class Loader : public Behaviour {
    ENGINE_COMPONENT(Loader, Behaviour)
public:
    void Update() override { SceneManager::LoadScene(1); }
    void LateUpdate() override { g_events.push_back("late:" + SceneManager::ActiveScene().Name()); }
};

/// Searches, asks for the active scene and creates an object from each of its hooks, noting what it
/// found: in a scene load these run while the old scene goes or the new one wakes.
class Searcher : public Behaviour {
    ENGINE_COMPONENT(Searcher, Behaviour)
public:
    void Awake() override { Note("Awake"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const std::string& hook) {
        const std::string seen = GameObject::Find("game-second") ? "second" : "-";
        GameObject* made = GameObject::Create(GetGameObject().Name() + "-" + hook + "-made");
        g_events.push_back(GetGameObject().Name() + ":" + hook + " in " + SceneManager::ActiveScene().Name() +
                           " finds " + seen + ", made in " + made->GetScene()->Name());
    }
};

/// Two scenes, each with one object named after it; the game scene also has two roots that search.
class TwoScenes final : public ISceneSource {
public:
    int SceneCount() const override { return 2; }
    std::string SceneName(int i) const override { return i == 0 ? "Boot" : "Game"; }
    bool BuildScene(int i, std::vector<std::unique_ptr<GameObject>>& roots) override {
        ++builds;
        auto root = GameObject::CreateDetached(i == 0 ? "boot-object" : "game-object");
        root->AddComponent<Marker>();
        roots.push_back(std::move(root));
        if (i == 0 && searchingBoot) {
            roots.push_back(GameObject::CreateDetached("boot-searcher"));
            roots.back()->AddComponent<Searcher>();
        }
        if (i == 1 && searchingGame) {
            for (const char* name : {"game-first", "game-second"}) {
                roots.push_back(GameObject::CreateDetached(name));
                roots.back()->AddComponent<Searcher>();
            }
        }
        return true;
    }
    int builds = 0;
    bool searchingBoot = false;
    bool searchingGame = false;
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
    EXPECT_EQ(Engine().ActiveScene().Name(), "Boot");
    GameObject* kept = GameObject::Create("kept");
    kept->AddComponent<Marker>();
    DontDestroyOnLoad(kept);
    std::string changed;
    struct Listener {
        std::string* out;
        void OnChanged(Scene* from, Scene* to) { *out = from->Name() + "->" + to->Name(); }
    } listener{&changed};
    SceneManager::activeSceneChanged.Subscribe(&listener, &Listener::OnChanged);
    GameObject::Create("loader")->AddComponent<Loader>();
    g_events.clear();
    Frames(1);
    EXPECT_EQ(Engine().ActiveScene().Name(), "Game");
    EXPECT_EQ(changed, "Boot->Game");
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"late:Boot", "boot-object:OnDestroy", "game-object:Awake"}));
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_EQ(GameObject::Find("boot-object"), nullptr);
}

TEST_F(SceneTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(1);
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->Progress(), 0.f);
    Frames(1);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    Frames(3);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(Engine().ActiveScene().Name(), "Boot");
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.f);
    EXPECT_EQ(Engine().ActiveScene().Name(), "Game");
    EXPECT_EQ(source.builds, 2);
}

TEST_F(SceneTest, ABackgroundLoadReplacedOrFailedStillReportsDone) {
    struct Case {
        const char* name;
        int replacingIndex; ///< -1: none, the background load itself asks for a missing scene
        bool replaceAsync;
        const char* sceneAfter;
    };
    const Case cases[] = {
        {"replaced at once", 0, false, "Boot"},
        {"replaced by another background load", 1, true, "Game"},
        {"asks for a scene not in the build", -1, false, "Boot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine().LoadScene(0);
        std::shared_ptr<AsyncOperation> first = SceneManager::LoadSceneAsync(c.replacingIndex < 0 ? 7 : 1);
        first->allowSceneActivation = false;
        Frames(1);
        std::shared_ptr<AsyncOperation> second;
        if (c.replacingIndex >= 0 && c.replaceAsync) {
            second = SceneManager::LoadSceneAsync(c.replacingIndex);
        } else if (c.replacingIndex >= 0) {
            SceneManager::LoadScene(c.replacingIndex); // between frames: at once
        }
        Frames(3);
        EXPECT_TRUE(first->IsDone());
        if (second) {
            EXPECT_TRUE(second->IsDone());
        }
        EXPECT_EQ(Engine().ActiveScene().Name(), c.sceneAfter);
    }
}

TEST_F(SceneTest, ApplicationNotificationsReachActiveComponents) {
    g_events.clear();
    Engine().NotifyApplicationPause(true);
    Engine().NotifyApplicationPause(false);
    Engine().NotifyApplicationFocus(false);
    Engine().NotifyApplicationQuit();
    EXPECT_EQ(g_events, (std::vector<std::string>{"pause", "resume", "blur", "quit"}));
}

TEST_F(SceneTest, EveryRootOfALoadedSceneIsActiveBeforeTheFirstAwake) {
    source.searchingGame = true;
    g_events.clear();
    SceneManager::LoadScene(1); // between frames: at once
    // The first root's Awake finds the last root of its scene.
    EXPECT_EQ(g_events, (std::vector<std::string>{"boot-object:OnDestroy", "game-object:Awake",
                                                  "game-first:Awake in Game finds second, made in Game",
                                                  "game-second:Awake in Game finds second, made in Game"}));
}

TEST_F(SceneTest, HooksOfTheSceneBeingUnloadedCanSearchAndCreateObjectsOfTheNewScene) {
    source.searchingBoot = true;
    Engine().LoadScene(0); // again, now with the searching object
    source.searchingGame = true;
    g_events.clear();
    SceneManager::LoadScene(1);
    // The old objects go while the game scene is already the active one; its own roots are not
    // awake yet, so a search does not find them.
    const std::vector<std::string> expected = {
        "boot-searcher:OnDisable in Game finds -, made in Game",
        "boot-object:OnDestroy",
        "boot-searcher:OnDestroy in Game finds -, made in Game",
        "game-object:Awake",
        "game-first:Awake in Game finds second, made in Game",
        "game-second:Awake in Game finds second, made in Game",
    };
    EXPECT_EQ(g_events, expected);
    // What the old scene's hooks made lives on in the new scene.
    Frames(2);
    for (const char* name : {"boot-searcher-OnDisable-made", "boot-searcher-OnDestroy-made"}) {
        GameObject* made = GameObject::Find(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->GetScene(), &Engine().ActiveScene());
    }
    EXPECT_EQ(GameObject::Find("boot-searcher"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIndexIsAnErrorAndKeepsTheScene) {
    SceneManager::LoadScene(5);
    Frames(1);
    EXPECT_EQ(Engine().ActiveScene().Name(), "Boot");
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "build index 5"));
}

} // namespace
