// Mask: clips the drawing and the pointer hits of its object's descendants to its rectangle. Its
// own graphic is drawn unless m_showMaskGraphic is cleared.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

class Mask final : public Behaviour {
    ENGINE_COMPONENT(Mask, Behaviour)
public:
    static void Reflect(TypeBuilder<Mask>& t) { t.Field("m_showMaskGraphic", &Mask::m_showMaskGraphic); }

    bool m_showMaskGraphic = true;

    Mask();
    ~Mask() override;
};

} // namespace engine
