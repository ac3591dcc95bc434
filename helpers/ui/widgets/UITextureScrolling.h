// UITextureScrolling: scrolls the texture of a raw image beside it at a constant speed on unscaled
// time (texture units per second), by the offset of the image's rendering material. The offset grows
// without wrapping; a repeating texture tiles.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeBuilder.h"

namespace engine {
class RawImage;
}

namespace helpers {

class UITextureScrolling : public engine::Behaviour {
    ENGINE_COMPONENT(UITextureScrolling, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UITextureScrolling>& t) {
        t.Field("m_offsetVelocity", &UITextureScrolling::m_offsetVelocity);
    }

    /// Texture units per second.
    engine::Vector2 m_offsetVelocity{1.f, 1.f};

    engine::Vector2 CurrentOffset() const { return m_currentOffset; }

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::RawImage> m_rawImage;
    engine::Vector2 m_currentOffset{0.f, 0.f};
};

} // namespace helpers
