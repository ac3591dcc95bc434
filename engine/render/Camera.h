// Camera: a view of the scene, perspective or orthographic, drawn by the renderer in the order of
// m_depth into its viewport rectangle of the screen. Camera::Main() is the first enabled camera
// tagged "MainCamera". The conversions use the engine's screen convention (pixels, origin at the
// bottom-left, y up) and viewport coordinates ((0, 0) bottom-left to (1, 1) top-right of the
// camera's rectangle); the z of a screen or viewport point is the distance in world units in front
// of the camera along its forward axis. The camera looks along its transform's +z, x right, y up;
// its transform's scale is ignored.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/render/Ray.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
ENGINE_ENUM_NAMES(CameraClearFlags, {{1, "Skybox"}, {2, "SolidColor"}, {3, "Depth"}, {4, "Nothing"}})

class Camera : public Behaviour {
    ENGINE_COMPONENT(Camera, Behaviour)
public:
    static void Reflect(TypeBuilder<Camera>& t);

    /// The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* Main();
    /// Every enabled camera on an active object, in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    /// Vertical field of view in degrees (perspective).
    float FieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    /// Width over height of the camera's pixel rectangle.
    float Aspect() const;
    /// The camera's part of the screen, in pixels.
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;
    /// From the near plane through the screen point, away from the camera.
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    Ray ViewportPointToRay(const Vector3& viewportPoint) const;

    /// World to the camera's own space (x right, y up, z forward; left-handed like the world).
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 CameraToWorldMatrix() const;
    /// Camera space to normalised device space: x, y in [-1, 1] across the viewport (y up), z in
    /// [-1, 1] from the near to the far plane, after division by w. The renderer's business.
    Matrix4x4 ProjectionMatrix() const;

    float m_fieldOfView = 60.f;
    float m_nearClipPlane = 0.3f;
    float m_farClipPlane = 1000.f;
    Color m_backgroundColor{0.192f, 0.302f, 0.475f, 0.f};
    CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
    bool m_orthographic = false;
    /// Half the view's height in world units (orthographic).
    float m_orthographicSize = 5.f;
    /// Cameras draw from the lowest depth to the highest.
    float m_depth = 0.f;
    /// Layers this camera draws.
    LayerMask m_cullingMask = LayerMask::Everything();
    /// Normalised viewport rectangle on the screen (origin bottom-left).
    Rect m_rect{0.f, 0.f, 1.f, 1.f};

    void OnEnable() override;
    void OnDisable() override;

private:
    /// Camera-space point of a viewport point (z: distance along the forward axis).
    Vector3 ViewportToCameraSpace(const Vector3& viewportPoint) const;
    bool m_listed = false; ///< in the list of enabled cameras
};

} // namespace engine
