// Graphic: the base of everything a canvas draws (images, labels). It has a colour, a tint that
// transitions (a button's colour tint) multiply in without touching the colour, and a flag that
// makes it a target of pointer raycasts. Subclasses add their triangles to the overlay list.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

class Canvas;
class OverlayDrawList;
class RectTransform;

class Graphic : public Behaviour {
    ENGINE_COMPONENT(Graphic, Behaviour)
public:
    static void Reflect(TypeBuilder<Graphic>& t);

    Color m_color = Color::White();
    bool m_raycastTarget = true;

    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on) { m_raycastTarget = on; }

    /// Multiplied into the drawn colour (not serialised); white by default.
    const Color& Tint() const { return m_tint; }
    void SetTint(const Color& tint) { m_tint = tint; }
    /// m_color × tint.
    Color DrawColor() const { return m_color * m_tint; }

    RectTransform& GetRectTransform();
    /// The nearest canvas above (or on) this object, or null.
    Canvas* GetCanvas() const;

    /// Adds this graphic's triangles for its rectangle (screen pixels); scale is the canvas's
    /// pixels per canvas unit.
    virtual void Populate(OverlayDrawList& list, const Rect& screenRect, float scale) = 0;

    Graphic();
    ~Graphic() override;
    void Awake() override;

private:
    Color m_tint = Color::White();
    RectTransform* m_rect = nullptr;
    uint64_t m_rectEpoch = 0;
};

} // namespace engine
