// UISpaceConverter: keeps a UI object over a world object (a label over a runner): after every
// update of the frame it moves to the target's position as the main camera shows it on the canvas,
// plus an offset.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeBuilder.h"

namespace engine {
class Canvas;
class RectTransform;
class Transform;
} // namespace engine

namespace helpers {

class UISpaceConverter : public engine::Behaviour {
    ENGINE_COMPONENT(UISpaceConverter, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UISpaceConverter>& t);

    /// The world object followed; nothing moves without one.
    engine::Ref<engine::Transform> m_target;
    /// Added to the converted position (world units of the canvas: screen pixels on a screen canvas).
    engine::Vector2 m_offsetToTarget{0.f, 0.f};
    /// The canvas converted to; the canvas above this object when none is set.
    engine::Ref<engine::Canvas> m_canvas;

    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::RectTransform> m_rectTransform;
};

} // namespace helpers
