// FakeChild: makes one object follow another as if it were its child (position and rotation),
// without re-parenting it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace helpers {

class FakeChild : public engine::Behaviour {
    ENGINE_COMPONENT(FakeChild, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<FakeChild>& t);

    /// The object followed; may be set in a template.
    engine::Ref<engine::Transform> m_fakeParent;

    /// Starts following parent from the current relative pose.
    void SetFakeParent(engine::Transform& parent);

    void Awake() override;
    void Update() override;

private:
    engine::Vector3 m_positionOffset{0.f};
    engine::Quaternion m_rotationOffset{1.f, 0.f, 0.f, 0.f};
};

} // namespace helpers
