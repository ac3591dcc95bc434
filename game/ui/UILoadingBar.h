// UILoadingBar: draws the boot scene's loading bar: each frame its filled image shows the fill
// amount that BootUp keeps (BootUp on this object or above it, unless one is set).
#pragma once

#include "engine/core/Behaviour.h"

namespace engine {
class Image;
}

namespace game {

class BootUp;

class UILoadingBar final : public engine::Behaviour {
    ENGINE_COMPONENT(UILoadingBar, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UILoadingBar>& t);

    engine::Ref<BootUp> m_bootUp;
    engine::Ref<engine::Image> m_fillImage;

    void Awake() override;
    void Update() override;
};

} // namespace game
