// Paths that run while a level is played allocate nothing once warmed up: ragdoll limbs joining
// the physics world when a runner dies, and the save written on a win.
#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "ScratchDir.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "helpers/SaveDataFunctions.h"
#include "helpers/effects/RagdollLimbs.h"
#include "helpers/serialization/NrbfGraph.h"
#include "helpers/serialization/NrbfReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using app::AllocationCount;

namespace {

constexpr double kStep = 0.02;

class PlayAllocationTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        CreateEngine(engine::EngineConfig{});
        Engine().AddSystem(std::make_unique<engine::PhysicsWorld>());
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40.f, 1.f, 40.f});
    }

    /// A runner's limbs: a few bodies in a chain, each with a collider, high above the floor.
    helpers::RagdollLimbs& Runner(float x) {
        engine::GameObject* root = engine::GameObject::Create("Runner");
        root->GetTransform().SetPosition({x, 5.f, 0.f});
        std::vector<engine::Ref<engine::Rigidbody>> bodies;
        engine::Transform* parent = &root->GetTransform();
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* limb = engine::GameObject::Create("Limb", parent);
            limb->GetTransform().SetLocalPosition({0.f, 0.5f, 0.f});
            limb->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
            bodies.emplace_back(limb->AddComponent<engine::Rigidbody>());
            parent = &limb->GetTransform();
            m_lastBody = bodies.back().Get();
        }
        m_limbs.push_back(std::make_unique<helpers::RagdollLimbs>());
        m_limbs.back()->Collect(bodies);
        return *m_limbs.back();
    }

    std::vector<std::unique_ptr<helpers::RagdollLimbs>> m_limbs;
    engine::Rigidbody* m_lastBody = nullptr; ///< the top limb of the runner made last
};

TEST_F(PlayAllocationTest, LimbsJoiningTheWorldAllocateNothingOnceRecordsExist) {
    helpers::RagdollLimbs& first = Runner(0.f);
    helpers::RagdollLimbs& second = Runner(3.f);
    engine::Rigidbody* secondTop = m_lastBody;
    Frames(2, kStep);
    // Warm-up: both leave (as runners do when they spawn) and the first dies and joins.
    first.LeaveWorld();
    second.LeaveWorld();
    Frames(2, kStep);
    first.EnterWorld();
    Frames(10, kStep);

    // The second runner dies: its limbs join with the records the others left behind.
    const uint64_t before = AllocationCount();
    second.EnterWorld();
    Frames(10, kStep);
    first.LeaveWorld();
    Frames(2, kStep);
    first.EnterWorld();
    Frames(2, kStep);
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_FALSE(second.IsOutOfWorld());
    // And they fall: joined for real, not only counted.
    EXPECT_LT(secondTop->GetTransform().Position().y, 6.9f);
}

TEST_F(PlayAllocationTest, SavingAgainAllocatesNothingForTheFileOrItsBytes) {
    helpers::NrbfGraph graph;
    helpers::NrbfObject root{"Game.Progress", "Assembly-Game", {}};
    root.Add("m_level", helpers::NrbfMemberType::Primitive(helpers::NrbfPrimitiveType::Int32), int32_t{7})
        .Add("m_name", helpers::NrbfMemberType::String(), std::string("desert"));
    graph.objects = {root};
    testing_support::ScratchDir dir("holdrun-save-alloc");
    const std::string folder = dir.string();
    const std::string file = (dir / "save.dat").string();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(helpers::SaveDataFunctions::Save(graph, folder, file, bytes));

    const uint64_t before = AllocationCount();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(helpers::SaveDataFunctions::Save(graph, folder, file, bytes));
    }
    EXPECT_EQ(AllocationCount() - before, 0u);
    const std::optional<helpers::NrbfGraph> loaded = helpers::SaveDataFunctions::Load(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, graph);
}

} // namespace
