// Cameras: the list of enabled cameras, projection and the screen/viewport/world conversions.
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Keeps the list of enabled cameras and maps points between world, viewport and screen. OnEnable
// and OnDisable maintain the list, which Main searches and AllCameras exposes. Conversions go
// through viewport space: PixelRect links it to the screen, and the camera's transform with its
// field of view or orthographic size links it to the world. ProjectionMatrix expresses the same
// mapping for drawing, so a change to one formula must be made in the others too.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// Used as a divisor only: 0 becomes 1e-6 and -1e-9 becomes -1e-6, so points just behind the camera
// stay on their side.
float SafeDepth(float z) {
    // A point in the camera's plane projects to infinity; keep the sign and stay finite.
    constexpr float kTiny = 1e-6f;
    return std::fabs(z) < kTiny ? (z < 0.f ? -kTiny : kTiny) : z;
}
} // namespace

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("m_fieldOfView", &Camera::m_fieldOfView)
        .Field("m_nearClipPlane", &Camera::m_nearClipPlane)
        .Field("m_farClipPlane", &Camera::m_farClipPlane)
        .Field("m_backgroundColor", &Camera::m_backgroundColor)
        .Field("m_clearFlags", &Camera::m_clearFlags)
        .Field("m_orthographic", &Camera::m_orthographic)
        .Field("m_orthographicSize", &Camera::m_orthographicSize)
        .Field("m_depth", &Camera::m_depth)
        .Field("m_cullingMask", &Camera::m_cullingMask)
        .Field("m_rect", &Camera::m_rect);
}

// Searches the list on each call, in enabling order, so with several tagged cameras the one
// enabled earliest wins.
Camera* Camera::Main() {
    for (Camera* c : EnabledCameras()) {
        if (c->GetGameObject().CompareTag("MainCamera")) {
            return c;
        }
    }
    return nullptr;
}

// This is the live list, not a copy: enabling or disabling a camera while looping over it
// invalidates the iterators.
const std::vector<Camera*>& Camera::AllCameras() {
    return EnabledCameras();
}

void Camera::OnEnable() {
    // The flag keeps a repeated call from listing the camera twice, which would draw it twice.
    if (!m_listed) {
        m_listed = true;
        EnabledCameras().push_back(this);
    }
}

void Camera::OnDisable() {
    auto& list = EnabledCameras();
    // Keeps the order of the remaining cameras and does nothing if this one isn't listed.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_listed = false;
}

// Clamps the edges rather than the size, so a rectangle hanging off the screen is cut, not moved.
// With x = -0.25 and width 0.5 on a screen 540 wide, the edges are 0 and 135. A negative size
// becomes 0.
Rect Camera::PixelRect() const {
    const float w = float(Screen::Width());
    const float h = float(Screen::Height());
    const float x0 = Mathf::Clamp01(m_rect.x) * w;
    const float y0 = Mathf::Clamp01(m_rect.y) * h;
    const float x1 = Mathf::Clamp01(m_rect.x + m_rect.width) * w;
    const float y1 = Mathf::Clamp01(m_rect.y + m_rect.height) * h;
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

int Camera::PixelWidth() const {
    return static_cast<int>(std::lround(PixelRect().width));
}
int Camera::PixelHeight() const {
    return static_cast<int>(std::lround(PixelRect().height));
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    // An empty rectangle counts as square, which avoids dividing by zero.
    return r.height > 0.f ? r.width / r.height : 1.f;
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
    const Transform& t = GetTransform();
    // Scale is fixed at 1, so a scaled parent or camera doesn't distort the view and the matrix
    // can be inverted.
    return TRS(t.Position(), t.Rotation(), Vector3(1.f));
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    return glm::inverse(CameraToWorldMatrix());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    // Keeps the near plane in front of the eye and the far plane beyond it, since the depth terms
    // divide by f - n.
    const float n = std::max(m_nearClipPlane, 1e-4f);
    const float f = std::max(m_farClipPlane, n + 1e-3f);
    const float a = Aspect();
    // GLM indexes by column, then row: p[3][2] is the constant added to z, and p[2][3] copies z
    // into w.
    Matrix4x4 p(0.f);
    if (m_orthographic) {
        const float size = std::max(m_orthographicSize, 1e-6f);
        p[0][0] = 1.f / (size * a);
        p[1][1] = 1.f / size;
        p[2][2] = 2.f / (f - n);
        p[3][2] = -(f + n) / (f - n);
        p[3][3] = 1.f;
    } else {
        const float cot = 1.f / std::tan(Mathf::Clamp(m_fieldOfView, 1e-3f, 179.f) * 0.5f * Mathf::kDeg2Rad);
        p[0][0] = cot / a;
        p[1][1] = cot;
        // With n = 0.3 and f = 1000 these two terms are about 1.0006 and -0.6002. A point at z =
        // 0.3 gives -0.3, which divided by w = 0.3 is -1; at z = 1000 the result is 1.
        p[2][2] = (f + n) / (f - n);
        p[3][2] = -2.f * f * n / (f - n);
        p[2][3] = 1.f; // w = z: the camera looks along +z
    }
    return p;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& worldPoint) const {
    const Vector3 c = Vector3(WorldToCameraMatrix() * Vector4(worldPoint, 1.f));
    const float a = Aspect();
    float nx, ny;
    if (m_orthographic) {
        const float size = std::max(m_orthographicSize, 1e-6f);
        nx = c.x / (size * a);
        ny = c.y / size;
    } else {
        const float tanHalf = std::tan(m_fieldOfView * 0.5f * Mathf::kDeg2Rad);
        const float z = SafeDepth(c.z);
        nx = c.x / (z * tanHalf * a);
        ny = c.y / (z * tanHalf);
    }
    // Returns the true depth, not the one from SafeDepth. A negative z means the point is behind
    // the camera, where a perspective x and y are mirrored, so check z before using them.
    return {(nx + 1.f) * 0.5f, (ny + 1.f) * 0.5f, c.z};
}

// Undoes the projection of WorldToViewportPoint. In perspective, x and y grow with depth: with a
// 90 degree view and aspect 1, (1, 0.5, 2) becomes (2, 0, 2). At depth 0 every such point falls on
// the camera itself.
Vector3 Camera::ViewportToCameraSpace(const Vector3& v) const {
    const float nx = v.x * 2.f - 1.f;
    const float ny = v.y * 2.f - 1.f;
    const float a = Aspect();
    if (m_orthographic) {
        return {nx * m_orthographicSize * a, ny * m_orthographicSize, v.z};
    }
    const float tanHalf = std::tan(m_fieldOfView * 0.5f * Mathf::kDeg2Rad);
    return {nx * tanHalf * a * v.z, ny * tanHalf * v.z, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewportPoint) const {
    return Vector3(CameraToWorldMatrix() * Vector4(ViewportToCameraSpace(viewportPoint), 1.f));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect r = PixelRect();
    // An empty rectangle gives 0 instead of a division by zero. Points outside the rectangle
    // aren't clamped and land outside 0..1.
    return {r.width > 0.f ? (s.x - r.x) / r.width : 0.f, r.height > 0.f ? (s.y - r.y) / r.height : 0.f, s.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
    return ViewportToScreenPoint(WorldToViewportPoint(worldPoint));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

// The z of the given point is ignored; the ray starts on the near plane. Orthographic rays are
// parallel, while perspective rays spread from the camera's position.
Ray Camera::ViewportPointToRay(const Vector3& viewportPoint) const {
    const Vector3 onNear = ViewportToWorldPoint({viewportPoint.x, viewportPoint.y, m_nearClipPlane});
    if (m_orthographic) {
        return Ray(onNear, GetTransform().Forward());
    }
    return Ray(onNear, onNear - GetTransform().Position());
}

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
    return ViewportPointToRay(ScreenToViewportPoint(screenPoint));
}

} // namespace engine
