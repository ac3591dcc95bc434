// The tuning record: a fresh asset has the designer defaults, and the test content's asset loads
// with its runner templates.
#include "GameFixture.h"

#include "engine/content/Assets.h"
#include "game/GameManagerData.h"

using testing_support::GameFixture;

namespace {

// No asset is read here, so these are the values of the member initialisers, which also apply to
// whatever an asset omits. The runner prefabs start out unset and the ground mask has no layer in
// it.
TEST(GameManagerDataTest, AFreshAssetHasTheDesignerDefaults) {
    const game::GameManagerData data;
    EXPECT_FLOAT_EQ(data.m_winScreenDelay, 0.f);
    EXPECT_FLOAT_EQ(data.m_loseScreenDelay, 1.f);
    EXPECT_EQ(data.m_randomLevelIndexMin, 0);
    EXPECT_FALSE(data.m_playerPrefab);
    EXPECT_FALSE(data.m_aiPlayerPrefab);
    EXPECT_FLOAT_EQ(data.m_respawnDelay, 2.f);
    EXPECT_FLOAT_EQ(data.m_moverLerpToSplineDuration, 0.1f);
    EXPECT_EQ(data.m_groundLayers.value, 0u);
    EXPECT_FLOAT_EQ(data.m_groundCheckRayLength, 1.f);
    EXPECT_FLOAT_EQ(data.m_attachCooldown, 0.5f);
    EXPECT_EQ(data.m_freeMovementParams.accelForceMode, engine::ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(data.m_freeMovementParams.acceleration, 10.f);
    EXPECT_FLOAT_EQ(data.m_freeMovementParams.maxSpeed, 10.f);
    EXPECT_FLOAT_EQ(data.m_freeMovementParams.extraGravityScale, 5.f);
}

// Adds nothing to the fixture; it only gives the content test a suite name of its own.
class GameManagerDataContentTest : public GameFixture {};

TEST_F(GameManagerDataContentTest, TheTestAssetLoadsItsValuesAndRunnerTemplates) {
    const game::GameManagerData& data = Data();
    ASSERT_TRUE(data.m_playerPrefab);
    ASSERT_TRUE(data.m_aiPlayerPrefab);
    // Acceleration 1 and speed 8 differ from the default of 10 for both, so they can only come
    // from the asset.
    EXPECT_FLOAT_EQ(data.m_freeMovementParams.acceleration, 1.f);
    EXPECT_FLOAT_EQ(data.m_freeMovementParams.maxSpeed, 8.f);
    // A layer mask holds one bit per layer, so layer 9 alone is 1 << 9 = 512.
    EXPECT_EQ(data.m_groundLayers.value, 1u << 9);
    EXPECT_FLOAT_EQ(data.m_loseScreenDelay, 1.f) << "fields the asset leaves out keep their defaults";
}

} // namespace
