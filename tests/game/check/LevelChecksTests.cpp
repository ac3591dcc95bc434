// The level checks of `holdrun check`: the shipped levels pass them, and each fault they look for is
// found when it is put into a real level (the cached template is changed in place and the cache
// cleared afterwards).
#include "testing/AssetOrNull.h"

#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/GameHost.h"
#include "game/camera/CameraPoint.h"
#include "game/check/LevelChecks.h"
#include "game/level/CheckPoint.h"
#include "game/level/LevelManager.h"
#include "game/level/SplineEnterTrigger.h"
#include "game/runner/AIInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the registered content checks over the shipped content, then calls the single-level check
// directly on one real level, first as it is and then with one fault put in, and on a bare object
// made in memory. SetUp registers the types and checks and points the asset root at the shipped
// content before anything is loaded. The asset cache is shared state: it is emptied around each
// test and before each fault case, so that a template changed by one case is not handed to the
// next. A fault case counts as found only when exactly one problem comes back and its text
// matches.
class LevelChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::GameHost::RegisterAllTypes();
        game::RegisterLevelChecks();
        engine::Assets::SetRoot(HOLDRUN_CONTENT_DIR);
        engine::Assets::ClearCache();
    }
    void TearDown() override { engine::Assets::ClearCache(); }

    static std::string Join(const std::vector<engine::ContentError>& problems) {
        std::string text;
        for (const engine::ContentError& p : problems) {
            text += p.ToString() + "\n";
        }
        return text;
    }
    // Searches inactive objects too (the true), in the order the hierarchy search delivers them.
    // The result still belongs to the hierarchy under root, and it is null when nothing matches,
    // so callers assert on it before changing it.
    template <class T> static T* First(engine::GameObject& root, const std::function<bool(T&)>& pick) {
        std::vector<T*> all;
        root.GetComponentsInChildren(all, true);
        for (T* c : all) {
            if (pick(*c)) {
                return c;
            }
        }
        return nullptr;
    }
};

TEST_F(LevelChecksTest, EveryShippedLevelLoadsAndPassesTheContentCheck) {
    const std::vector<engine::ContentError> problems = engine::ContentCheck::Run();
    std::vector<engine::ContentError> levelProblems;
    for (const engine::ContentError& p : problems) {
        // rfind with position 0 tests for a prefix: "levels/Level_3.prefab.json" matches, a path
        // with "levels/" further in does not. Problems in other content are left out of this test.
        if (p.file.rfind("levels/", 0) == 0 || p.file == "scenes/Game.scene.json") {
            levelProblems.push_back(p);
        }
    }
    EXPECT_TRUE(levelProblems.empty()) << Join(levelProblems);
    // An empty problem list alone would not show that all twelve levels are there, so indices 0 to
    // 11 are loaded by name as well.
    for (int i = 0; i < 12; ++i) {
        const std::string file = "levels/Level_" + std::to_string(i) + ".prefab.json";
        EXPECT_TRUE(testing_support::AssetOrNull(engine::Assets::Load<engine::Prefab>(file))) << file;
    }
}

TEST_F(LevelChecksTest, EachFaultInALevelIsReported) {
    struct Case {
        const char* fault;
        // Must return void, because the gtest ASSERT macros inside the lambdas return from the
        // lambda only. The test itself goes on after such a failure.
        std::function<void(engine::GameObject&)> spoil;
        const char* expected;
    };
    const Case cases[] = {
        {"track switches lead nowhere",
         [](engine::GameObject& root) {
             std::vector<game::SplineEnterTrigger*> switches;
             root.GetComponentsInChildren(switches, true);
             ASSERT_FALSE(switches.empty());
             // Every switch is cleared, since one left intact could still lead a runner to the
             // finish.
             for (game::SplineEnterTrigger* s : switches) {
                 s->m_spline = nullptr;
             }
         },
         "the finish cannot be reached"},
        {"a checkpoint without camera trigger",
         [](engine::GameObject& root) {
             game::CheckPoint* cp = First<game::CheckPoint>(
                 root, [](game::CheckPoint& c) { return c.GetGameObject().Name() != "Start"; });
             ASSERT_NE(cp, nullptr);
             cp->m_cameraTrigger = nullptr;
         },
         "names no camera trigger"},
        {"a checkpoint without track",
         [](engine::GameObject& root) {
             game::CheckPoint* cp = First<game::CheckPoint>(root, [](game::CheckPoint&) { return true; });
             ASSERT_NE(cp, nullptr);
             cp->m_spline = nullptr;
         },
         "names no track"},
        {"a rival taken off its track",
         [](engine::GameObject& root) {
             game::AIInput* rival = First<game::AIInput>(root, [](game::AIInput&) { return true; });
             ASSERT_NE(rival, nullptr);
             // Directly under the root the rival is still part of the level, but no longer below a
             // track.
             rival->GetTransform().SetParent(&root.GetTransform());
         },
         "is not under a track"},
        {"no camera point active at the start",
         [](engine::GameObject& root) {
             std::vector<game::CameraPoint*> points;
             root.GetComponentsInChildren(points, true);
             for (game::CameraPoint* p : points) {
                 p->GetGameObject().SetActive(false);
             }
         },
         "no camera point is active"},
        {"a camera trigger without point",
         [](engine::GameObject& root) {
             game::CameraTrigger* t = First<game::CameraTrigger>(root, [](game::CameraTrigger&) { return true; });
             ASSERT_NE(t, nullptr);
             t->m_cameraPoint = nullptr;
         },
         "names no camera point"},
        {"a name that gives another index",
         [](engine::GameObject& root) { root.SetName("Level_9_Elsewhere"); }, "gives level index 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Drops the template the previous case changed; otherwise the load below could return it
        // with the old fault still in it.
        engine::Assets::ClearCache();
        const engine::AssetRef<engine::Prefab> prefab =
            testing_support::AssetOrNull(engine::Assets::Load<engine::Prefab>("levels/Level_3.prefab.json"));
        ASSERT_TRUE(prefab && prefab->Root());
        // The untouched level has to be free of problems first, so that whatever is reported later
        // comes from the fault.
        std::vector<engine::ContentError> before;
        game::CheckLevel("levels/Level_3.prefab.json", *prefab->Root(), before);
        ASSERT_TRUE(before.empty()) << Join(before);
        c.spoil(*prefab->Root());
        std::vector<engine::ContentError> problems;
        game::CheckLevel("levels/Level_3.prefab.json", *prefab->Root(), problems);
        // One fault must give one problem, without follow-up reports. This is an ASSERT because
        // problems[0] is read next.
        ASSERT_EQ(problems.size(), 1u) << Join(problems);
        EXPECT_NE(problems[0].message.find(c.expected), std::string::npos) << problems[0].message;
        EXPECT_EQ(problems[0].file, "levels/Level_3.prefab.json");
    }
}

TEST_F(LevelChecksTest, ARootWithoutLevelManagerIsReported) {
    // The name agrees with the index in the path, which leaves the absent LevelManager as the one
    // thing to report. The detached object is owned by this pointer.
    const std::unique_ptr<engine::GameObject> root = engine::GameObject::CreateDetached("Level_4");
    std::vector<engine::ContentError> problems;
    game::CheckLevel("levels/Level_4.prefab.json", *root, problems);
    ASSERT_EQ(problems.size(), 1u) << Join(problems);
    EXPECT_NE(problems[0].message.find("has no LevelManager"), std::string::npos);
}

} // namespace
