/*
 * Keeps a local position, rotation and scale per object and works out world values from them on
 * demand. Setters change the local values, converting world input through the parent, then call
 * MarkWorldDirty to flag the subtree; reads go through UpdateWorld, which refreshes the ancestors
 * before the cached matrix and rotation. The hierarchy itself is held by GameObject and Scene, and
 * is changed here through GameObject::Reattach. Code that writes a local field must mark
 * afterwards, or later reads return stale world values.
 */
#include "engine/core/Transform.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Shared by all transforms, so no two marks get the same number.
uint64_t s_versionCounter = 0;

/// The local position under parent (null: a scene root) that puts a point at worldPosition.
Vector3 LocalPositionUnder(const Transform* parent, const Vector3& worldPosition) {
    // The w of 1 makes the parent's translation count.
    return parent ? Vector3(parent->WorldToLocalMatrix() * Vector4(worldPosition, 1.f)) : worldPosition;
}

/// The local rotation under parent (null: a scene root) that gives worldRotation.
Quaternion LocalRotationUnder(const Transform* parent, const Quaternion& worldRotation) {
    // World rotation is parent * local, so local is inverse(parent) * world. Normalising keeps
    // rounding errors from building up.
    return glm::normalize(parent ? glm::inverse(parent->Rotation()) * worldRotation : worldRotation);
}
} // namespace

Transform* Transform::Parent() const {
    GameObject* p = GetGameObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::MarkWorldDirty() {
    // Raised before the early return, so moving an already dirty transform still gives it a new
    // version.
    m_version = ++s_versionCounter;
    // A dirty transform's descendants are dirty as well (updating one updates its ancestors first),
    // so they were marked when it was.
    if (m_worldDirty) {
        return;
    }
    m_worldDirty = true;
    GameObject& go = GetGameObject();
    for (size_t i = 0; i < go.ChildCount(); ++i) {
        go.ChildAt(i)->GetTransform().MarkWorldDirty();
    }
}

void Transform::UpdateWorld() const {
    if (!m_worldDirty) {
        return;
    }
    const Matrix4x4 local = TRS(m_localPosition, m_localRotation, m_localScale);
    // These parent calls run the parent's own UpdateWorld, so the chain is brought up to date from
    // the root down. That keeps the rule that a clean transform has no dirty ancestor.
    if (const Transform* p = Parent()) {
        m_localToWorld = p->LocalToWorldMatrix() * local;
        // Rotation is cached apart from the matrix, whose axes also carry scale and possibly skew.
        m_worldRotation = glm::normalize(p->Rotation() * m_localRotation);
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
    }
    m_worldDirty = false;
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
    UpdateWorld();
    return m_localToWorld;
}

Matrix4x4 Transform::WorldToLocalMatrix() const {
    // Inverted afresh on each call, so keep the result when converting many points.
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::Position() const {
    // Column 3 of the matrix holds the translation.
    return Vector3(LocalToWorldMatrix()[3]);
}

void Transform::SetPosition(const Vector3& worldPosition) {
    m_localPosition = LocalPositionUnder(Parent(), worldPosition);
    MarkWorldDirty();
}

Quaternion Transform::Rotation() const {
    UpdateWorld();
    return m_worldRotation;
}

void Transform::SetRotation(const Quaternion& worldRotation) {
    m_localRotation = LocalRotationUnder(Parent(), worldRotation);
    MarkWorldDirty();
}

void Transform::SetPositionAndRotation(const Vector3& worldPosition, const Quaternion& worldRotation) {
    // Both values are converted under the same parent and marked once, which saves a second walk
    // over the children.
    const Transform* p = Parent();
    m_localPosition = LocalPositionUnder(p, worldPosition);
    m_localRotation = LocalRotationUnder(p, worldRotation);
    MarkWorldDirty();
}

void Transform::SetLocalPosition(const Vector3& position) {
    m_localPosition = position;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    m_localRotation = glm::normalize(rotation);
    MarkWorldDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
    m_localScale = scale;
    MarkWorldDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    m_localPosition = position;
    m_localRotation = glm::normalize(rotation);
    MarkWorldDirty();
}

Vector3 Transform::LossyScale() const {
    const Transform* p = Parent();
    // Multiplies scales axis by axis up the chain: 2 under 3 gives 6. Rotations between levels are
    // ignored, so under a rotated, unevenly scaled parent the result is approximate.
    return p ? p->LossyScale() * m_localScale : m_localScale;
}

Vector3 Transform::TransformPoint(const Vector3& localPoint) const {
    return Vector3(LocalToWorldMatrix() * Vector4(localPoint, 1.f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
    return Vector3(WorldToLocalMatrix() * Vector4(worldPoint, 1.f));
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const {
    // Uses rotation alone, so the length is kept whatever the scale.
    return glm::inverse(Rotation()) * worldDirection;
}

Vector3 Transform::TransformVector(const Vector3& localVector) const {
    // A w of 0 drops the translation, while rotation and scale still apply.
    return Vector3(LocalToWorldMatrix() * Vector4(localVector, 0.f));
}

Vector3 Transform::InverseTransformVector(const Vector3& worldVector) const {
    return Vector3(WorldToLocalMatrix() * Vector4(worldVector, 0.f));
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::World) {
        SetPosition(Position() + translation);
    } else {
        SetPosition(Position() + TransformDirection(translation));
    }
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion delta = Quat::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the other branch multiplies
        // on the left to turn about the world axes.
        SetLocalRotation(m_localRotation * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 forward = worldPoint - Position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
    if (glm::dot(forward, forward) > 1e-12f) {
        SetRotation(Quat::LookRotation(forward, worldUp));
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    if (newParent == Parent()) {
        return;
    }
    // A cycle would make upward walks such as Root() and IsChildOf() run forever.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) {
        Debug::LogError("Cannot make '" + self.Name() + "' a child of its own descendant '" +
                        newParent->GetGameObject().Name() + "'");
        return;
    }
    // A child joins its new parent's scene; an object becoming a root stays in its current one.
    Scene* scene = newParent ? newParent->GetGameObject().GetScene() : self.GetScene();
    if (!newParent && !scene) {
        Debug::LogError("'" + self.Name() + "' belongs to a template and cannot become a scene root");
        return;
    }
    // Read before Reattach, because afterwards Parent() leads to the new parent and the old world
    // values can no longer be worked out.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();
    self.Reattach(newParent ? &newParent->GetGameObject() : nullptr, scene, -1);
    if (worldPositionStays) {
        if (newParent) {
            m_localPosition = LocalPositionUnder(newParent, worldPosition);
            m_localRotation = LocalRotationUnder(newParent, worldRotation);
            const Vector3 parentScale = newParent->LossyScale();
            // Divides out the parent's scale per axis: world 6 under parent 2 gives local 3. An
            // axis where the parent's scale is 0 gets 0 instead of a division by zero.
            m_localScale = Vector3(parentScale.x != 0.f ? worldScale.x / parentScale.x : 0.f,
                                   parentScale.y != 0.f ? worldScale.y / parentScale.y : 0.f,
                                   parentScale.z != 0.f ? worldScale.z / parentScale.z : 0.f);
        } else {
            m_localPosition = worldPosition;
            m_localRotation = worldRotation;
            m_localScale = worldScale;
        }
    }
    // Needed even when the local values were kept, since the new parent changes the world values.
    MarkWorldDirty();
    self.RefreshActiveInHierarchy();
}

size_t Transform::ChildCount() const {
    return GetGameObject().ChildCount();
}

Transform* Transform::GetChild(size_t index) const {
    GameObject& go = GetGameObject();
    return index < go.ChildCount() ? &go.ChildAt(index)->GetTransform() : nullptr;
}

// Matches one level of direct children per path part, taking the first child of that name without
// trying later namesakes. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (size_t i = 0; i < current->ChildCount(); ++i) {
            Transform* child = current->GetChild(i);
            if (child->GetGameObject().Name() == part) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        // For "Arm/Hand" the first pass leaves "Hand"; the second finds no slash and leaves an
        // empty path, which ends the loop.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent()) {
        t = p;
    }
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->Parent()) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    GameObject& self = GetGameObject();
    if (GameObject* p = self.Parent()) {
        for (size_t i = 0; i < p->ChildCount(); ++i) {
            if (p->ChildAt(i) == &self) {
                return static_cast<int>(i);
            }
        }
    } else if (Scene* scene = self.GetScene()) {
        for (size_t i = 0; i < scene->RootCount(); ++i) {
            if (scene->GetRoot(i) == &self) {
                return static_cast<int>(i);
            }
        }
    }
    // Reached, for example, by a parentless object that is in no scene.
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& self = GetGameObject();
    // Negative input becomes 0 because -1 is what SetAsLastSibling passes to ask for the end.
    self.Reattach(self.Parent(), self.GetScene(), index < 0 ? 0 : index);
}

void Transform::SetAsLastSibling() {
    GameObject& self = GetGameObject();
    self.Reattach(self.Parent(), self.GetScene(), -1);
}

} // namespace engine
