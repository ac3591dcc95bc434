// Joint: the base of the joints that tie a body (the Rigidbody on the joint's own object) to a
// connected body, or to a fixed point in the world when there is none. A joint acts while both
// bodies are in the world and is rebuilt when either comes back or the connection changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
template <class T> class TypeBuilder;

namespace detail {
struct JointRecord;
}

class Joint : public Component {
    ENGINE_COMPONENT(Joint, Component)
public:
    static void Reflect(TypeBuilder<Joint>& t);
    ~Joint() override;

    /// Null: the joint holds its body to the point m_connectedAnchor in world space.
    Rigidbody* ConnectedBody() const { return m_connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    /// In the local space of the joint's object.
    const Vector3& Anchor() const { return m_anchor; }
    void SetAnchor(const Vector3& anchor);
    /// In the local space of the connected body's object (or world space without one). With
    /// AutoConfigureConnectedAnchor() it is computed, when the joint connects, to meet the anchor.
    const Vector3& ConnectedAnchor() const { return m_connectedAnchor; }
    void SetConnectedAnchor(const Vector3& connectedAnchor);
    bool AutoConfigureConnectedAnchor() const { return m_autoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    /// Whether the two bodies still collide with each other.
    bool EnableCollision() const { return m_enableCollision; }
    void SetEnableCollision(bool enable);

    /// True while the joint acts on its bodies.
    bool IsConnected() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint() = default;
    /// Call after changing a parameter; the joint is rebuilt before the next step.
    void MarkChanged();

private:
    friend class PhysicsWorld;

    Ref<Rigidbody> m_connectedBody;
    Vector3 m_anchor{0.f};
    Vector3 m_connectedAnchor{0.f};
    bool m_autoConfigureConnectedAnchor = true;
    bool m_enableCollision = false;
    detail::JointRecord* m_record = nullptr;
};

} // namespace engine
