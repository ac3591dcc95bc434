// Transform: position, rotation and scale of a scene object, local to its parent, with the world
// pose derived and cached. Every change of the world pose (own, or an ancestor's) bumps Version(),
// which is how physics and rendering notice that code moved something.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
    ENGINE_COMPONENT(Transform, Component)
public:
    Vector3 Position() const;
    void SetPosition(const Vector3& worldPosition);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& worldRotation);
    void SetPositionAndRotation(const Vector3& worldPosition, const Quaternion& worldRotation);

    const Vector3& LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    const Vector3& LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& scale);
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    /// World scale, ignoring any shear from rotated parents.
    Vector3 LossyScale() const;

    /// Degrees, each in [0, 360).
    Vector3 EulerAngles() const { return Quat::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quat::Euler(degrees)); }
    Vector3 LocalEulerAngles() const { return Quat::EulerAngles(m_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    /// Unit axes in world space.
    Vector3 Forward() const { return Rotation() * Vec3::kForward; }
    Vector3 Right() const { return Rotation() * Vec3::kRight; }
    Vector3 Up() const { return Rotation() * Vec3::kUp; }

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& localPoint) const;
    Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
    /// Rotation only.
    Vector3 TransformDirection(const Vector3& localDirection) const { return Rotation() * localDirection; }
    Vector3 InverseTransformDirection(const Vector3& worldDirection) const;
    /// Rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& localVector) const;
    Vector3 InverseTransformVector(const Vector3& worldVector) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vec3::kUp);

    Transform* Parent() const;
    /// Re-parents; with worldPositionStays the world pose is kept, else the local one. Null: to the scene
    /// root.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const;
    Transform* GetChild(size_t index) const;
    /// A direct child by name, or a descendant by a path of child names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    /// Changes whenever the world pose of this transform changes. Reading it brings the world pose
    /// up to date, which is what lets a change skip the descendants of a transform that is already
    /// waiting for its update: they are waiting too, and none of their versions has been read since.
    uint64_t Version() const {
        UpdateWorld();
        return m_version;
    }

private:
    friend class GameObject;
    friend class Engine;
    friend class ObjectCopier;
    void MarkWorldDirty();
    void UpdateWorld() const;

    Vector3 m_localPosition{0.f};
    Quaternion m_localRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 m_localScale{1.f};
    mutable Matrix4x4 m_localToWorld{1.f};
    mutable Quaternion m_worldRotation{1.f, 0.f, 0.f, 0.f};
    mutable bool m_worldDirty = true;
    uint64_t m_version = 0;
};

} // namespace engine
