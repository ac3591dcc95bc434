// Camera conversions between world, viewport and screen space (no GL needed).
#include "EngineFixture.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/SceneSource.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// Checks a camera's conversions by going from a world point to screen or viewport space and back,
// and by comparing single points with hand-worked values on a fixed 540 × 960 screen. The fixture
// sets that size after the base set-up, and the pixel values in the tests depend on it. A helper
// builds each camera on its own object and tags it before the component is added. The later tests
// turn to the choice of main camera, which depends on tag, enabled state and active state, and to
// a scene load in which one root leaves the scene while it is waking up.
class CameraTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::SetSize(540, 960);
    }
    Camera* MakeCamera(const Vector3& position, const Vector3& euler, const char* tag = "MainCamera") {
        GameObject* go = GameObject::Create("Camera");
        go->SetTag(tag);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
};

void ExpectVecNear(const Vector3& a, const Vector3& b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Position and rotation are both off the axes, so a swapped axis or a wrong multiplication order
// shows up. The third case's viewport covers pixels 270 to 540 across and 240 to 720 up, which
// catches code that forgets the rect's offset or its scale.
TEST_F(CameraTest, WorldScreenWorldRoundTripsForPerspectiveAndOrthographic) {
    struct Case {
        bool orthographic;
        Rect viewport;
    } cases[] = {
        {false, {0.f, 0.f, 1.f, 1.f}}, {true, {0.f, 0.f, 1.f, 1.f}}, {false, {0.5f, 0.25f, 0.5f, 0.5f}}};
    const Vector3 points[] = {{0.f, 0.f, 0.f}, {3.f, -2.f, 7.f}, {-4.f, 5.f, 20.f}, {0.2f, 0.1f, 0.5f}};
    for (const Case& c : cases) {
        Camera* cam = MakeCamera({1.f, 2.f, -10.f}, {10.f, 20.f, 5.f});
        cam->m_orthographic = c.orthographic;
        cam->m_rect = c.viewport;
        for (const Vector3& p : points) {
            const Vector3 screen = cam->WorldToScreenPoint(p);
            ExpectVecNear(cam->ScreenToWorldPoint(screen), p, 1e-3f, "screen round trip");
            const Vector3 viewport = cam->WorldToViewportPoint(p);
            ExpectVecNear(cam->ViewportToWorldPoint(viewport), p, 1e-3f, "viewport round trip");
            ExpectVecNear(cam->ViewportToScreenPoint(viewport), screen, 1e-2f, "viewport to screen");
            // The ray through the point's screen position passes through the point.
            const Ray ray = cam->ScreenPointToRay(screen);
            // The ray starts at the near plane, not at the camera, so the distance is measured
            // from ray.origin. With a unit direction the dot product is the length along the ray
            // to the spot closest to p, and that spot is p itself when the ray passes through it.
            const Vector3 along = ray.GetPoint(glm::dot(p - ray.origin, ray.direction));
            ExpectVecNear(along, p, 1e-3f, "ray");
        }
        Destroy(&cam->GetGameObject());
        // The destroyed camera is gone once a frame has run, so cameras don't pile up from case to
        // case.
        Frames(1);
    }
}

TEST_F(CameraTest, ScreenConventionIsPixelsFromTheBottomLeftWithDepthInFront) {
    Camera* cam = MakeCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    // Straight ahead: the centre of the screen, z = the distance along the view.
    ExpectVecNear(cam->WorldToScreenPoint({0.f, 0.f, 10.f}), {270.f, 480.f, 10.f}, 1e-3f, "centre");
    // Up and right in the world are up and right on the screen.
    const Vector3 upRight = cam->WorldToScreenPoint({1.f, 1.f, 10.f});
    EXPECT_GT(upRight.x, 270.f);
    EXPECT_GT(upRight.y, 480.f);
    // The top edge of the view is the vertical field of view: tan(30°) × 10 up at 10 units.
    const float top = std::tan(30.f * Mathf::kDeg2Rad) * 10.f;
    // The top edge is at about 0.577 × 10 = 5.77 units. Viewport y is 1 there, while z stays the
    // distance in world units and is not scaled to 0..1.
    ExpectVecNear(cam->WorldToViewportPoint({0.f, top, 10.f}), {0.5f, 1.f, 10.f}, 1e-4f, "top edge");
    // The bottom-left pixel's ray goes left, down and forward.
    const Ray corner = cam->ScreenPointToRay({0.f, 0.f, 0.f});
    EXPECT_LT(corner.direction.x, 0.f);
    EXPECT_LT(corner.direction.y, 0.f);
    EXPECT_GT(corner.direction.z, 0.f);
    // The camera is at the origin looking along +z, so the z of the ray's origin is the near plane
    // distance itself.
    EXPECT_NEAR(corner.origin.z, cam->m_nearClipPlane, 1e-4f);
    EXPECT_NEAR(cam->Aspect(), 540.f / 960.f, 1e-6f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    Camera* cam = MakeCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
    cam->m_orthographic = true;
    cam->m_orthographicSize = 4.f;
    // With size 4 the view reaches from y = -4 to y = 4, so y = 4 is the top edge at any depth;
    // the 3 only comes back as z.
    ExpectVecNear(cam->WorldToViewportPoint({0.f, 4.f, 3.f}), {0.5f, 1.f, 3.f}, 1e-5f, "top");
    ExpectVecNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 7.f}), {0.f, 0.f, 7.f}, 1e-5f, "centre");
    const Ray ray = cam->ViewportPointToRay({0.f, 0.f, 0.f});
    // A perspective corner ray would lean outwards. Here even the corner's ray has the camera's
    // own forward direction.
    ExpectVecNear(ray.direction, Vec3::kForward, 1e-6f, "parallel rays");
}

// The untagged camera is made first, so being the oldest is not enough to become main. Each step
// then changes one condition: the enabled flag, the object's active state, and finally the
// object's existence.
TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* other = MakeCamera({}, {}, "Untagged");
    Camera* first = MakeCamera({}, {});
    Camera* second = MakeCamera({}, {});
    EXPECT_EQ(Camera::Main(), first);
    EXPECT_EQ(Camera::AllCameras().size(), 3u);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    second->GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), first);
    Destroy(&first->GetGameObject());
    Frames(1);
    // The second camera still carries the tag, but its object has been inactive since the step
    // above. For the same reason AllCameras() holds just the untagged one.
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
    EXPECT_EQ(Camera::AllCameras()[0], other);
}

} // namespace

namespace {

/// Keeps its object across scene loads as soon as it wakes, as a game's root manager does.
class KeepAcrossLoads : public Behaviour {
    ENGINE_COMPONENT(KeepAcrossLoads, Behaviour)
public:
    void Awake() override { DontDestroyOnLoad(&GetGameObject()); }
};

/// One scene: a root that keeps itself across loads, then a camera, then a light object.
class ManagerThenCameraScene final : public ISceneSource {
public:
    int SceneCount() const override { return 1; }
    std::string SceneName(int) const override { return "Game"; }
    // The order of the roots matters: the manager has to come before the camera, so that it leaves
    // the scene's roots while later ones are still waiting to be activated. A loop that walks the
    // roots by index would then skip the next one, the camera.
    bool BuildScene(int, std::vector<std::unique_ptr<GameObject>>& roots) override {
        roots.push_back(GameObject::CreateDetached("Manager"));
        roots.back()->AddComponent<KeepAcrossLoads>();
        roots.push_back(GameObject::CreateDetached("Main Camera"));
        roots.back()->SetTag("MainCamera");
        roots.back()->AddComponent<Camera>();
        roots.push_back(GameObject::CreateDetached("Light"));
        return true;
    }
};

TEST_F(CameraTest, ASceneWhoseFirstRootKeepsItselfAcrossLoadsStillWakesItsCamera) {
    ManagerThenCameraScene source;
    EngineConfig config;
    config.scenes = &source;
    CreateEngine(config);
    Engine().LoadScene(0);
    ASSERT_NE(Camera::Main(), nullptr) << "every root of the loaded scene is activated";
    EXPECT_TRUE(Camera::Main()->GetGameObject().ActiveInHierarchy());
    // Of the three roots built, the camera and the light stay in the active scene and the manager
    // has moved to the other one.
    EXPECT_EQ(Engine().ActiveScene().RootCount(), 2u);
    EXPECT_EQ(Engine().DontDestroyOnLoadScene().RootCount(), 1u);
}

} // namespace
