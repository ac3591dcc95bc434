// Joint: joining and leaving the world, and the parameters shared by every joint.
#include "engine/physics/Joint.h"

#include "PhysicsInternal.h"

#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Joins a joint to the running world and passes on changes to its parameters. A setter stores its
// value in the joint and, if m_record is set, marks that record dirty; nothing is rebuilt inside
// the setter. Leaving goes through the world kept in the record, not through a new lookup of the
// running one.
void Joint::Reflect(TypeBuilder<Joint>& t) {
    t.Field("m_connectedBody", &Joint::m_connectedBody)
        .Field("m_anchor", &Joint::m_anchor)
        .Field("m_connectedAnchor", &Joint::m_connectedAnchor)
        .Field("m_autoConfigureConnectedAnchor", &Joint::m_autoConfigureConnectedAnchor)
        .Field("m_enableCollision", &Joint::m_enableCollision);
}

// Covers a joint destroyed while it still has a record: the world reaches joints through their
// records' component pointers, which would otherwise dangle.
Joint::~Joint() {
    if (m_record) {
        m_record->world->RemoveJoint(*this);
    }
}

void Joint::OnEnable() {
    if (PhysicsWorld* world = detail::WorldToJoin(*this, "holds nothing")) {
        world->AddJoint(*this);
    }
}

void Joint::OnDisable() {
    if (m_record) {
        m_record->world->RemoveJoint(*this);
    }
}

bool Joint::IsConnected() const {
    return m_record && m_record->connected;
}

void Joint::MarkChanged() {
    if (m_record) {
        m_record->dirty = true;
    }
}

void Joint::SetConnectedBody(Rigidbody* body) {
    m_connectedBody = body;
    MarkChanged();
}

void Joint::SetAnchor(const Vector3& anchor) {
    m_anchor = anchor;
    MarkChanged();
}

void Joint::SetConnectedAnchor(const Vector3& connectedAnchor) {
    m_connectedAnchor = connectedAnchor;
    MarkChanged();
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    m_autoConfigureConnectedAnchor = autoConfigure;
    MarkChanged();
}

void Joint::SetEnableCollision(bool enable) {
    m_enableCollision = enable;
    MarkChanged();
}

} // namespace engine
