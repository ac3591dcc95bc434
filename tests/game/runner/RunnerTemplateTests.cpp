// The runner templates as they ship: the character model's animator answers every "anim_state"
// with a clip that moves its limbs, and the ragdoll limbs are jointed so that a dead runner falls
// in one piece instead of freezing or coming apart.
#include "EngineFixture.h"
#include "testing/AssetOrNull.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/Assets.h"
#include "engine/content/ProjectSettingsLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameHost.h"
#include "game/runner/Mover.h"
#include "helpers/EventManager.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Each template is spawned in turn by the joint and colour test. The other tests spawn only the
// Player prefab, so a path added here gains the limb checks and must bring a set of materials
// unlike those of the templates before it.
const char* kTemplates[] = {"runners/Player.prefab.json", "runners/Rival.prefab.json",
                            "runners/RivalBlue.prefab.json", "runners/RivalGreen.prefab.json",
                            "runners/RivalPurple.prefab.json"};

// Runs physics and animation in a bare engine with no level loaded. Tests spawn a runner through
// Spawn, reach its model through ModelAnimator, and take the ragdoll bodies from Limbs.
class RunnerTemplateTest : public testing_support::EngineFixture {
protected:
    // The content root is set before the settings load, the first load made by relative path. Both
    // systems are added once the engine exists, and the closing check turns any content error
    // collected so far into a failure of this test.
    void SetUp() override {
        game::GameHost::RegisterAllTypes();
        helpers::EventManager::ResetForTests();
        Assets::SetRoot(HOLDRUN_CONTENT_DIR);
        EngineConfig config;
        ASSERT_TRUE(LoadProjectSettings("ProjectSettings.json", config.settings));
        CreateEngine(std::move(config));
        Engine().AddSystem(std::make_unique<PhysicsWorld>());
        Engine().AddSystem(std::make_unique<AnimationSystem>());
        ExpectNoContentErrors();
    }
    // The base fixture finishes before the event state and the asset cache are dropped, so neither
    // is cleared ahead of its teardown. SetUp resets the events too, which keeps a test
    // independent of whatever ran before it.
    void TearDown() override {
        EngineFixture::TearDown();
        helpers::EventManager::ResetForTests();
        Assets::ClearCache();
    }
    // ADD_FAILURE does not stop the test, so every collected error is listed. Calling this
    // straight after a load ties an error to the asset that raised it.
    void ExpectNoContentErrors() {
        for (const ContentError& e : Assets::TakeErrors()) {
            ADD_FAILURE() << e.ToString();
        }
    }
    /// A 20 x 20 floor on the "Ground" layer, its top at y = 0.
    void AddGround() {
        std::unique_ptr<GameObject> ground = GameObject::CreateDetached("Ground");
        ground->SetLayer(LayerMask::NameToLayer("Ground"));
        // The box is 1 thick and centred at -0.5, so it reaches from -1 up to 0.
        ground->GetTransform().SetPosition(Vector3(0.f, -0.5f, 0.f));
        ground->AddComponent<BoxCollider>()->SetSize(Vector3(20.f, 1.f, 20.f));
        Instantiate(*ground);
    }
    GameObject* Spawn(const std::string& path, const Vector3& position = Vector3(0.f, 0.9f, 0.f)) {
        auto prefab = testing_support::AssetOrNull(Assets::Load<Prefab>(path));
        // gtest's ASSERT macros need a function that returns void, so this one records the failure
        // and returns null. Callers must assert on the result before using it.
        EXPECT_TRUE(prefab && prefab->Root()) << path;
        ExpectNoContentErrors();
        if (!prefab || !prefab->Root()) {
            return nullptr;
        }
        // The quaternion takes w first, so this is the identity rotation.
        return Instantiate(*prefab, position, Quaternion(1.f, 0.f, 0.f, 0.f));
    }
    // Goes through the Mover's own reference instead of searching the children, so the tests look
    // at the same animator the runner drives. Null when there is no Mover or its reference is
    // empty.
    static Animator* ModelAnimator(GameObject& runner) {
        auto* mover = runner.GetComponent<game::Mover>();
        return mover ? mover->m_animatorCharacter.Get() : nullptr;
    }
    // The search starts at the model, not at the runner, so the runner's main body is not in the
    // list. The ragdoll test relies on this when it expects one body more than there are limbs.
    static std::vector<Rigidbody*> Limbs(Animator& animator) {
        std::vector<Rigidbody*> limbs;
        animator.GetGameObject().GetComponentsInChildren(limbs, true);
        return limbs;
    }
};

TEST_F(RunnerTemplateTest, EveryAnimStateHasAStateWithAClipThatMovesTheModel) {
    auto controller =
        testing_support::AssetOrNull(Assets::Load<AnimatorController>("anim/Runner.controller.asset.json"));
    ASSERT_TRUE(controller);
    ExpectNoContentErrors();
    const auto& compiled = *controller->GetCompiled();
    EXPECT_TRUE(compiled.problems.empty());
    const int32_t animState = compiled.FindParameter(Animator::StringToHash("anim_state"));
    const int32_t speed = compiled.FindParameter(Animator::StringToHash("speed"));
    // A missing parameter shows up as a negative index. The test has to stop here, because both
    // values are used as subscripts just below.
    ASSERT_GE(animState, 0);
    ASSERT_GE(speed, 0);
    EXPECT_EQ(compiled.parameters[animState].type, AnimatorControllerParameterType::Int);
    EXPECT_EQ(compiled.parameters[speed].type, AnimatorControllerParameterType::Float);

    GameObject* runner = Spawn("runners/Player.prefab.json");
    ASSERT_NE(runner, nullptr);
    Animator* animator = ModelAnimator(*runner);
    ASSERT_NE(animator, nullptr);
    // The model must use the very asset loaded above, otherwise the checks on its compiled states
    // would say nothing about the poses sampled later.
    EXPECT_EQ(animator->Controller(), controller);
    Transform& model = animator->GetTransform();

    // Every clip animates objects the model really has.
    for (const auto& state : compiled.states) {
        ASSERT_NE(state.clip, nullptr) << state.name;
        EXPECT_GT(state.clipLength, 0.f) << state.name;
        // Curve paths are relative to the model, such as "Hips/Chest". Renaming or moving a limb
        // in the prefab without updating the clips makes Find return null here.
        for (const ClipCurve& c : state.clip->m_curves) {
            EXPECT_NE(model.Find(c.path), nullptr) << state.name << ": " << c.path;
        }
    }

    // The runner itself drives the parameters (the override stands for what movement and the
    // speed triggers choose); "speed" 0 stands still, so walking shows the idle pose.
    struct Case {
        game::AnimState value;
        const char* state;
    };
    const Case cases[] = {
        {game::AnimState::JumpToHang, "JumpToHang"}, {game::AnimState::Detaching, "Detaching"},
        {game::AnimState::Dancing, "Dancing"},       {game::AnimState::Rolling, "Rolling"},
        {game::AnimState::Walking, "Idle"},          {game::AnimState::Hanging, "Hanging"},
        {game::AnimState::Shimmy, "Shimmy"},         {game::AnimState::Sliding, "Sliding"},
        {game::AnimState::Sprinting, "Sprinting"},   {game::AnimState::WalkAndCrouch, "WalkAndCrouch"},
        {game::AnimState::Jumping, "Jumping"},
    };
    auto* mover = runner->GetComponent<game::Mover>();
    std::map<std::string, std::vector<float>> poses;
    // A sample of the body: each of these five limbs adds its local height and the four parts of
    // its rotation, so a pose is 25 numbers.
    Transform* limbs[] = {model.Find("Hips"), model.Find("Hips/Chest"), model.Find("Hips/Chest/UpperArmL"),
                          model.Find("Hips/UpperLegL"), model.Find("Hips/UpperLegR/LowerLegR")};
    for (const Case& c : cases) {
        mover->SetAnimationStateOverride(c.value);
        // 40 frames are two thirds of a second, which must be enough for the blend from the
        // previous case to end. A longer transition in the controller would fail the check below.
        Frames(40);
        const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state)) << "anim_state " << static_cast<int>(c.value);
        EXPECT_FALSE(animator->IsInTransition(0));
        std::vector<float> pose;
        for (Transform* limb : limbs) {
            ASSERT_NE(limb, nullptr);
            const Quaternion q = limb->LocalRotation();
            pose.insert(pose.end(), {limb->LocalPosition().y, q.x, q.y, q.z, q.w});
        }
        poses[c.state] = pose;
    }
    // Each state strikes its own pose.
    for (auto a = poses.begin(); a != poses.end(); ++a) {
        // Starting after a compares each pair once: 11 poses give 55 pairs.
        for (auto b = std::next(a); b != poses.end(); ++b) {
            float difference = 0.f;
            for (size_t i = 0; i < a->second.size(); ++i) {
                difference += std::abs(a->second[i] - b->second[i]);
            }
            // The threshold is small. One limb turned by 0.1 radians from the identity already
            // adds about 0.050 in one axis and 0.001 in w, just enough to pass.
            EXPECT_GT(difference, 0.05f) << a->first << " and " << b->first << " look the same";
        }
    }
}

TEST_F(RunnerTemplateTest, WalkingRunsWhenTheRunnerMovesAndTheCycleFollowsTheSpeed) {
    // A bare animator: the runner's own "speed" writes would otherwise hold it at 0 off a level.
    GameObject* runner = Spawn("runners/Player.prefab.json");
    ASSERT_NE(runner, nullptr);
    // The controller is taken while the runner still exists, since the bare animator below needs
    // it after the runner is destroyed.
    auto controller = ModelAnimator(*runner)->Controller();
    Destroy(runner);
    Frames(1);

    std::unique_ptr<GameObject> tmpl = GameObject::CreateDetached("Model");
    tmpl->AddComponent<Animator>()->m_controller = controller;
    Animator* animator = Instantiate(*tmpl)->GetComponent<Animator>();
    animator->SetInteger("anim_state", 0);
    animator->SetFloat("speed", 1.f);
    Frames(20);
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));
    // The clip position at the moment the speed is halved, used as the baseline for the
    // measurement below.
    const float full = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    animator->SetFloat("speed", 0.5f);
    Frames(60);
    const AnimatorStateInfo half = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(half.IsName("Run"));
    // Normalized time counts clip lengths, so half a second of playback adds 0.5 / length. With a
    // clip of 0.8 s that is 0.625, and 0.575 to 0.675 would pass. The difference only works if the
    // count runs on past 1 instead of wrapping.
    EXPECT_NEAR(half.normalizedTime - full, 0.5f / half.length, 0.05f); // one second at half speed
    animator->SetFloat("speed", 0.f);
    Frames(20);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(RunnerTemplateTest, EveryLimbButTheHipsIsJointedToItsParentLimbAndEachRunnerHasTwoColours) {
    // The pointers serve only as identities to compare; they are not dereferenced once their
    // runner is destroyed.
    std::vector<std::set<Material*>> palettes;
    for (const char* path : kTemplates) {
        SCOPED_TRACE(path);
        GameObject* runner = Spawn(path);
        ASSERT_NE(runner, nullptr);
        Animator* animator = ModelAnimator(*runner);
        ASSERT_NE(animator, nullptr);
        const std::vector<Rigidbody*> limbs = Limbs(*animator);
        EXPECT_GE(limbs.size(), 10u); // head, torso, hips, two arms and two legs of two parts each
        int unjointed = 0;
        for (Rigidbody* limb : limbs) {
            GameObject& go = limb->GetGameObject();
            EXPECT_EQ(go.Layer(), LayerMask::NameToLayer("Ragdoll")) << go.Name();
            EXPECT_TRUE(limb->IsKinematic()) << go.Name(); // inert on the animated model while alive
            EXPECT_NE(go.GetComponent<Collider>(), nullptr) << go.Name();
            auto* joint = go.GetComponent<CharacterJoint>();
            // The one limb without a joint is the root of the ragdoll. A second one would split
            // the body into two pieces, hence the exact count after the loop.
            if (!joint) {
                ++unjointed;
                EXPECT_EQ(go.Name(), "Hips");
                continue;
            }
            Transform* parent = go.GetTransform().Parent();
            ASSERT_NE(parent, nullptr);
            // Linking each joint to the body on the direct parent makes the joints follow the
            // hierarchy up to the hips.
            EXPECT_EQ(joint->ConnectedBody(), parent->GetGameObject().GetComponent<Rigidbody>()) << go.Name();
        }
        EXPECT_EQ(unjointed, 1);

        std::vector<MeshRenderer*> renderers;
        runner->GetComponentsInChildren(renderers, true);
        std::set<Material*> palette;
        for (MeshRenderer* r : renderers) {
            ASSERT_TRUE(r->SharedMaterial()) << r->GetGameObject().Name();
            // The set merges renderers that share a material, so its size is the number of
            // distinct materials, however many parts the model has.
            palette.insert(r->SharedMaterial().get());
        }
        EXPECT_EQ(palette.size(), 2u);
        for (const auto& other : palettes) {
            // Whole sets are compared, so two runners may share one material as long as the other
            // differs.
            EXPECT_NE(palette, other) << "two runners in the same colours";
        }
        palettes.push_back(palette);
        // The runner is removed and a frame run before the next template is spawned at the same
        // position.
        Destroy(runner);
        Frames(1);
    }
}

TEST_F(RunnerTemplateTest, ADeadRunnerFallsToTheGroundInOnePiece) {
    AddGround();

    GameObject* runner = Spawn("runners/Player.prefab.json");
    ASSERT_NE(runner, nullptr);
    Animator* animator = ModelAnimator(*runner);
    const std::vector<Rigidbody*> limbs = Limbs(*animator);
    std::map<Rigidbody*, Vector3> restLocal;
    for (Rigidbody* limb : limbs) {
        // Read before any frame runs, so this is the template's own offset from the parent. It is
        // local, so it stays the same however the parent turns, and a later change means the joint
        // has been pulled apart.
        restLocal[limb] = limb->GetTransform().LocalPosition();
    }
    Transform* head = animator->GetTransform().Find("Hips/Chest/Head");
    ASSERT_NE(head, nullptr);
    Frames(5);
    const float headStart = head->Position().y;
    // Makes sure the runner was standing: together with the limit of 0.6 at the end, the head must
    // drop by more than 0.9.
    EXPECT_GT(headStart, 1.5f);

    runner->GetComponent<game::Mover>()->Die(true);
    // Checked with no frame in between, so Die itself must switch the animator off. Left on, it
    // would keep posing limbs that physics should now move.
    EXPECT_FALSE(animator->Enabled());
    Frames(150); // 2.5 s
    for (Rigidbody* limb : limbs) {
        const Vector3 p = limb->GetTransform().Position();
        EXPECT_FALSE(limb->IsKinematic());
        // On the ground, not through it, and not flung away.
        EXPECT_GT(p.y, -0.1f) << limb->GetGameObject().Name();
        EXPECT_LT(p.y, 0.8f) << limb->GetGameObject().Name();
        // The runner is spawned at x = z = 0, so this length is the distance travelled sideways.
        EXPECT_LT(glm::length(Vector2(p.x, p.z)), 2.5f) << limb->GetGameObject().Name();
        // Still attached where it hangs from its parent limb.
        if (limb->GetGameObject().GetComponent<CharacterJoint>()) {
            EXPECT_LT(glm::length(limb->GetTransform().LocalPosition() - restLocal[limb]), 0.12f)
                << limb->GetGameObject().Name();
        }
    }
    EXPECT_LT(head->Position().y, 0.6f);
}

TEST_F(RunnerTemplateTest, ALiveRunnersLimbsStayOutOfThePhysicsWorldUntilItsRagdollStarts) {
    AddGround();

    GameObject* runner = Spawn("runners/Player.prefab.json");
    ASSERT_NE(runner, nullptr);
    auto* mover = runner->GetComponent<game::Mover>();
    Animator* animator = ModelAnimator(*runner);
    ASSERT_NE(animator, nullptr);
    const std::vector<Rigidbody*> limbs = Limbs(*animator);
    ASSERT_GE(limbs.size(), 10u);
    std::vector<Collider*> limbColliders;
    animator->GetGameObject().GetComponentsInChildren(limbColliders, true);
    ASSERT_GE(limbColliders.size(), limbs.size());

    // Dancing swings the limbs away from the template's pose.
    mover->SetAnimationStateOverride(game::AnimState::Dancing);
    Frames(20);
    PhysicsWorld* world = Engine::RunningSystem<PhysicsWorld>();
    ASSERT_NE(world, nullptr);
    // The ground has a collider but no Rigidbody, so it counts only in the second total. Any limb
    // that joined early would raise one of these numbers.
    EXPECT_EQ(world->BodyCount(), 1) << "only the runner's main body";
    EXPECT_EQ(world->ColliderCount(), 2) << "the ground and the main capsule";
    for (Rigidbody* limb : limbs) {
        EXPECT_FALSE(limb->IsInWorld()) << limb->GetGameObject().Name();
        EXPECT_TRUE(limb->IsKinematic()) << limb->GetGameObject().Name();
    }
    for (Collider* collider : limbColliders) {
        EXPECT_FALSE(collider->IsInWorld()) << collider->GetGameObject().Name();
    }

    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    for (Rigidbody* limb : limbs) {
        // Taken after the last animated frame and right before Die, so these are the poses at the
        // moment of death. The checks below pair them with limbs by index, so the order of both
        // lists must not change.
        positions.push_back(limb->Position());
        rotations.push_back(limb->Rotation());
    }
    mover->Die(true);
    for (Rigidbody* limb : limbs) {
        EXPECT_FALSE(limb->IsKinematic()) << limb->GetGameObject().Name();
    }
    Frames(1, 0.02); // one physics step: the limbs join the world and their joints connect
    // In the world where the animation left them, at rest, jointed, on their own layer.
    EXPECT_EQ(world->BodyCount(), 1 + static_cast<int>(limbs.size()));
    for (size_t i = 0; i < limbs.size(); ++i) {
        Rigidbody* limb = limbs[i];
        GameObject& go = limb->GetGameObject();
        SCOPED_TRACE(go.Name());
        EXPECT_TRUE(limb->IsInWorld());
        EXPECT_FALSE(limb->IsKinematic());
        EXPECT_EQ(go.Layer(), LayerMask::NameToLayer("Ragdoll"));
        // The step that adds the limbs must not move them yet. Under a gravity of 9.81, one step
        // of 0.02 s would already give a speed of about 0.2, far over the limit used for the
        // velocity.
        EXPECT_LT(glm::length(limb->Position() - positions[i]), 1e-4f);
        // The absolute value is needed because q and -q are the same rotation. The limit allows a
        // turn of about 0.0028 radians, or 0.16 degrees.
        EXPECT_GT(std::abs(glm::dot(limb->Rotation(), rotations[i])), 1.f - 1e-6f);
        EXPECT_LT(glm::length(limb->Velocity()), 1e-4f);
        if (auto* joint = go.GetComponent<CharacterJoint>()) {
            EXPECT_TRUE(joint->IsConnected());
        }
    }
    for (Collider* collider : limbColliders) {
        EXPECT_TRUE(collider->IsInWorld()) << collider->GetGameObject().Name();
    }
    // Then they fall from there: the whole body drops and no limb is left hanging in place.
    const Vector3 hipsStart = limbs.front()->Position();
    // Half a second, in which a free fall at 9.81 covers about 1.2, so the required drop of 0.3
    // leaves room for joints and contacts to slow the body.
    Frames(30);
    EXPECT_LT(limbs.front()->Position().y, hipsStart.y - 0.3f) << limbs.front()->GetGameObject().Name();
    for (size_t i = 0; i < limbs.size(); ++i) {
        EXPECT_GT(glm::length(limbs[i]->Position() - positions[i]), 0.05f)
            << limbs[i]->GetGameObject().Name();
    }
}

} // namespace
