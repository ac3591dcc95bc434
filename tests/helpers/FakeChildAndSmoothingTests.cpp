// Following without parenting, and critically damped rotation smoothing.
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Transform.h"
#include "helpers/FakeChild.h"
#include "helpers/QuaternionUtil.h"

using namespace engine;
using helpers::FakeChild;
using helpers::QuaternionUtil;
using testing_support::EngineFixture;

namespace {

class FakeChildTest : public EngineFixture {};

TEST_F(FakeChildTest, KeepsItsPoseRelativeToTheParentWhenTheParentTurns) {
    Transform& player = GameObject::Create("player")->GetTransform();
    Transform& camera = GameObject::Create("camera")->GetTransform();
    camera.SetPosition({0, 5, -10}); // behind and above
    auto* follower = camera.GetGameObject().AddComponent<FakeChild>();
    follower->SetFakeParent(player);
    player.SetRotation(Quat::Euler(0, 90, 0)); // facing +x: "behind" is now -x
    Frames(1);
    EXPECT_NEAR(camera.Position().x, -10.f, 1e-4);
    EXPECT_NEAR(camera.Position().y, 5.f, 1e-4);
    EXPECT_NEAR(camera.Position().z, 0.f, 1e-4);
    EXPECT_NEAR(Quat::Angle(camera.Rotation(), player.Rotation()), 0.f, 1e-2);
    player.SetPosition({3, 0, 0});
    Frames(1);
    EXPECT_NEAR(camera.Position().x, -7.f, 1e-4);
    // The parent goes: the follower stays where it is.
    Destroy(&player.GetGameObject());
    Frames(1);
    const Vector3 resting = camera.Position();
    Frames(2);
    EXPECT_EQ(camera.Position(), resting);
}

TEST(QuaternionSmoothingTest, FlippedTargetDoesNotSpinAndZeroTimeChangesNothing) {
    const Quaternion rot = Quat::Euler(0, 30, 0);
    Quaternion deriv(0, 0, 0, 0);
    // The same rotation written with the opposite sign: already there, no motion.
    const Quaternion flipped(-rot.w, -rot.x, -rot.y, -rot.z);
    const Quaternion step = QuaternionUtil::SmoothDamp(rot, flipped, deriv, 0.3f, 1.f / 60.f);
    EXPECT_NEAR(Quat::Angle(step, rot), 0.f, 1e-3);
    Quaternion d2(0, 0, 0, 0);
    const Quaternion unchanged = QuaternionUtil::SmoothDamp(rot, Quat::Euler(0, 90, 0), d2, 0.3f, 0.f);
    EXPECT_EQ(unchanged, rot);
    // Towards a real target it turns monotonically and arrives without overshoot in angle.
    Quaternion current = rot;
    Quaternion d3(0, 0, 0, 0);
    const Quaternion target = Quat::Euler(0, 120, 0);
    float previous = Quat::Angle(current, target);
    for (int i = 0; i < 180; ++i) {
        current = QuaternionUtil::SmoothDamp(current, target, d3, 0.3f, 1.f / 60.f);
        const float angle = Quat::Angle(current, target);
        ASSERT_LE(angle, previous + 1e-3f);
        previous = angle;
    }
    EXPECT_LT(previous, 0.5f);
}

} // namespace
