// How far along the course a point is: from the start checkpoint (0) to the finish (1) along the
// course, whatever the height or the side, clamped; a level without its finish has no progress.
#include "GameFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "game/level/CourseProgress.h"
#include "game/level/FinishTrigger.h"
#include "game/level/LevelManager.h"

#include <gtest/gtest.h>

namespace {

class CourseProgressTest : public testing_support::GameFixture {};

TEST_F(CourseProgressTest, RunsFromTheStartCheckpointToTheFinishAlongTheCourse) {
    // The test course: start checkpoint at z 0.5, finish at z 36.
    game::LevelManager& level = LoadLevel("levels/Straight.prefab.json");
    game::CourseProgress progress;
    ASSERT_TRUE(progress.Bind(&level));
    const struct {
        engine::Vector3 at;
        float expected;
    } cases[] = {
        {{0, 1, 0.5f}, 0.f}, {{0, 1, 18.25f}, 0.5f}, {{3, 7, 18.25f}, 0.5f}, // side and height ignored
        {{0, 1, 36}, 1.f},   {{0, 1, -5}, 0.f},      {{0, 1, 50}, 1.f},      // clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "z " << c.at.z << " x " << c.at.x);
        EXPECT_NEAR(progress.Of(c.at), c.expected, 1e-5f);
    }

    // Without its finish, a level has no progress to show.
    engine::DestroyImmediate(
        &level.GetGameObject().GetComponentInChildren<game::FinishTrigger>()->GetGameObject());
    EXPECT_FALSE(progress.Bind(&level));
    EXPECT_EQ(progress.Of({0, 1, 18.25f}), 0.f);
    EXPECT_FALSE(progress.Bind(nullptr));
}

} // namespace
