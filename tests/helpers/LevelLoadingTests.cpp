// Level loading: index wrapping, the two load events, templates without a level root, navigation
// data, level names, and templates loaded from archive files over frames.
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "helpers/EventManager.h"
#include "helpers/LevelPrefabLoader.h"
#include "helpers/LoadingScenePrefabEvent.h"
#include "helpers/ScenePrefabBase.h"
#include "helpers/ScenePrefabManager.h"

#include <filesystem>
#include <fstream>
#include <thread>

using namespace engine;
using namespace helpers;
using testing_support::EngineFixture;

namespace {

// Loads level templates through a ScenePrefabManager and checks what each load leaves behind: the
// current index, the live copy, the navigation data and the events raised. The listener turns each
// event into text such as "0>3 loading", so one vector comparison covers the indices, the phase
// and the order. The fixture resets the shared event and navigation state before it registers the
// listener and fills the manager with ten templates. The last test leaves the manager aside and
// drives LevelPrefabLoader against an archive written to a scratch directory.
struct LoadListener final : IEventListener {
    std::vector<std::string> heard;
    void OnEvent(BaseEvent& e) override {
        // The cast is unchecked and relies on the listener being registered for
        // LoadingScenePrefabEvent::ID alone.
        auto& load = static_cast<LoadingScenePrefabEvent&>(e);
        heard.push_back(std::to_string(load.prevSceneIndex) + ">" + std::to_string(load.newSceneIndex) +
                        (load.newSceneLoaded ? " loaded" : " loading"));
    }
};

// The navigation data travels on the ScenePrefabBase component, so with withBase false a nav
// argument is ignored.
AssetRef<Prefab> LevelTemplate(const std::string& name, bool withBase = true,
                               std::shared_ptr<NavMeshData> nav = nullptr) {
    auto prefab = std::make_shared<Prefab>();
    std::unique_ptr<GameObject> root = GameObject::CreateDetached(name);
    if (withBase) {
        root->AddComponent<ScenePrefabBase>()->m_navMeshData = std::move(nav);
    }
    prefab->SetRoot(std::move(root));
    return prefab;
}

class LevelLoadingTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The reset must come before AddListener, or it would undo the registration made below.
        EventManager::ResetForTests();
        NavMesh::Clear();
        EventManager::AddListener(listener, LoadingScenePrefabEvent::ID);
        manager = GameObject::Create("GameManager")->AddComponent<ScenePrefabManager>();
        // Slot i holds a template named Level_i, so the name of the live copy tells which slot was
        // loaded. Valid indices are 0 to 9.
        for (int i = 0; i < 10; ++i) {
            manager->m_scenePrefabs.push_back(LevelTemplate("Level_" + std::to_string(i)));
        }
    }
    void TearDown() override {
        // The listener is a member of this fixture, so the event state is reset while the listener
        // still exists.
        EventManager::ResetForTests();
        EngineFixture::TearDown();
    }
    LoadListener listener;
    ScenePrefabManager* manager = nullptr;
};

TEST_F(LevelLoadingTest, IndicesWrapAndBothEventsCarryTheWrappedIndex) {
    // A negative index goes to 0. It is not wrapped from the end, which would turn -3 into 7.
    manager->Init(-3);
    EXPECT_EQ(manager->CurrentSceneIndex(), 0);
    manager->Load(10);
    EXPECT_EQ(manager->CurrentSceneIndex(), 0);
    // With ten templates 13 wraps to 3, just as 10 wrapped to 0 above. Loading 0 while 0 is
    // current still raises both events, hence the "0>0" pair below.
    manager->Load(13);
    EXPECT_EQ(manager->CurrentSceneIndex(), 3);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"-1>0 loading", "-1>0 loaded", "0>0 loading",
                                                        "0>0 loaded", "0>3 loading", "0>3 loaded"}));
    EXPECT_EQ(manager->CurrentScene()->Name(), "Level_3");
}

TEST_F(LevelLoadingTest, RestartReplacesTheLiveCopyAtTheEndOfTheFrame) {
    manager->Load(2);
    Frames(1);
    // A Ref reads as null once its object is destroyed, which is how the last two checks tell the
    // old copy from the new one.
    Ref<GameObject> first = manager->CurrentScene();
    manager->Load(manager->CurrentSceneIndex());
    Ref<GameObject> second = manager->CurrentScene();
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(first.Get(), nullptr); // both coexist for the rest of this frame
    Frames(1);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_NE(second.Get(), nullptr);
}

TEST_F(LevelLoadingTest, ATemplateWithoutALevelRootStillLoadsButGetsNoSecondEvent) {
    manager->m_scenePrefabs[4] = LevelTemplate("Broken", false);
    manager->Load(4);
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "Level Prefab has no 'ScenePrefabBase' Component! Add it!"));
    EXPECT_EQ(manager->CurrentScene()->Name(), "Broken");
    // The first event goes out before the missing component matters, so "loading" is heard and
    // "loaded" never follows.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"-1>4 loading"}));
}

TEST_F(LevelLoadingTest, NavigationDataFollowsTheLiveLevel) {
    auto nav = std::make_shared<NavMeshData>();
    manager->m_scenePrefabs[1] = LevelTemplate("Level_1", true, nav);
    manager->Load(1);
    EXPECT_EQ(NavMesh::ActiveCount(), 1u);
    manager->Load(2); // no data of its own: the previous level's data still goes
    EXPECT_EQ(NavMesh::ActiveCount(), 0u);
    // Makes the level's data active again, so that quitting has something to remove.
    manager->Load(1);
    manager->OnApplicationQuit();
    EXPECT_EQ(NavMesh::ActiveCount(), 0u);
}

TEST_F(LevelLoadingTest, TheLevelIndexIsReadFromTheTemplateName) {
    struct Case {
        const char* name;
        int index;
    };
    // The number is the whole part between the first underscore and the next one or the end.
    // Spaces around it and a minus sign are accepted, but "7x" fails as a whole instead of giving
    // 7. A failed parse returns -1.
    const Case cases[] = {{"Level_7_Desert", 7}, {"Level_7", 7},   {"Level_ 12 ", 12},      {"Level_-3", -3},
                          {"Level", -1},         {"Level_x7", -1}, {"Level_7x_Desert", -1}, {"Level_", -1}};
    for (const Case& c : cases) {
        auto* base = GameObject::Create(c.name)->AddComponent<ScenePrefabBase>();
        // Cleared for each case, so an error logged for an earlier name cannot satisfy the check
        // for this one.
        m_log.Clear();
        EXPECT_EQ(base->GetScenePrefabIndex(), c.index) << c.name;
        EXPECT_EQ(m_log.Contains(LogLevel::Error,
                                 std::string("Failed to parse scene prefab name to get level index. name: ") +
                                     c.name),
                  c.index == -1 && std::string(c.name) != "Level_-1")
            << c.name;
    }
}

TEST_F(EngineFixture, ArchivedLevelTemplatesLoadOverFrames) {
    const testing_support::ScratchDir root("holdrun-bundles");
    std::filesystem::create_directories(root / "StreamingAssets" / "Android");
    // The stream is a temporary that closes at the end of this statement, so the archive is
    // complete on disk before the loader looks for it.
    std::ofstream(root / "StreamingAssets" / "Android" / "level_02.bundle")
        << R"({"kind": "bundle", "prefabs": {"Level_01": {"name": "First", "children": [{"name": "Track"}]}}})";
    Application::SetDataPath(root.string());
    // Level index 0 is in the file numbered 2 (offset 2); its template is always named Level_01.
    LevelPrefabLoader loader("level_{0:00}.bundle", 2);
    loader.StartLoad(0);
    // 5 plus the offset 2 asks for level_07.bundle, which was not written.
    loader.StartLoad(5); // no such file: never a template
    EXPECT_FALSE(loader.IsLoadingFinished(0));
    // The archive is read on a worker thread: give it real time as well as frames.
    for (int frame = 0; frame < 2000 && !loader.IsLoadingFinished(0); ++frame) {
        Frames(1);
        loader.Update();
        // With at least 1 ms per round, the worker gets two seconds or more before the test gives
        // up.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loader.IsLoadingFinished(0));
    ASSERT_NE(loader.GetLoadedLevel(0), nullptr);
    EXPECT_EQ(loader.GetLoadedLevel(0)->Root()->Name(), "First");
    EXPECT_EQ(loader.GetLoadedLevel(5), nullptr);
    // Index 50 was never started: it has no template and does not count as finished either.
    EXPECT_EQ(loader.GetLoadedLevel(50), nullptr);
    EXPECT_FALSE(loader.IsLoadingFinished(50));
    EXPECT_EQ(LevelPrefabLoader::FormatIndex("Level_{0:00}", 3), "Level_03");
    // D3 pads 7 to 007, a bare {0} does not pad, and doubled braces come out as single literal
    // ones.
    EXPECT_EQ(LevelPrefabLoader::FormatIndex("l{0}_{0:D3}{{x}}", 7), "l7_007{x}");
    // The data path is set statically and would otherwise still name the scratch directory after
    // this test.
    Application::SetDataPath("content");
}

} // namespace
