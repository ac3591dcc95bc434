#include "helpers/FakeChild.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace helpers {

void FakeChild::Reflect(engine::TypeBuilder<FakeChild>& t) {
    t.Field("m_fakeParent", &FakeChild::m_fakeParent);
}

void FakeChild::Awake() {
    if (engine::Transform* parent = m_fakeParent.Get()) {
        SetFakeParent(*parent);
    }
}

void FakeChild::SetFakeParent(engine::Transform& parent) {
    engine::Transform& self = GetTransform();
    // The vector from the parent to this object, in this object's local axes (divided by its scale).
    m_positionOffset =
        self.InverseTransformPoint(self.Position()) - self.InverseTransformPoint(parent.Position());
    m_rotationOffset = glm::inverse(parent.Rotation()) * self.Rotation();
    m_fakeParent = &parent;
}

void FakeChild::Update() {
    engine::Transform* parent = m_fakeParent.Get();
    if (!parent) {
        return;
    }
    engine::Transform& self = GetTransform();
    const engine::Quaternion rotation = parent->Rotation() * m_rotationOffset;
    // Move by the offset along the object's own new axes, unscaled.
    self.SetPositionAndRotation(parent->Position() + rotation * m_positionOffset, rotation);
}

} // namespace helpers
