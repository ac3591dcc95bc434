// Graphic, Image and Mask: colours, sprites and filled bars as overlay quads.
#include "engine/ui/Graphic.h"
#include "engine/ui/UILookup.h"

#include "engine/core/GameObject.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

// Draws an image as one coloured quad, and keeps the cached lookups of graphics and masks current.
// Image::Populate has DrawnArea shrink the rectangle to the sprite's aspect and then to the filled
// part, and adds the quad unless it is empty or fully transparent. The constructors and
// destructors of Graphic and Mask advance the structure epoch, which GetRectTransform checks
// before reusing its pointer.
void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("m_color", &Graphic::m_color).Field("m_raycastTarget", &Graphic::m_raycastTarget);
}

// Graphics and masks are cached by the rectangles of their objects: creating or destroying one
// makes those lookups stale.
Graphic::Graphic() {
    ui_detail::NoteStructureChanged();
}

Graphic::~Graphic() {
    ui_detail::NoteStructureChanged();
}

Mask::Mask() {
    ui_detail::NoteStructureChanged();
}

Mask::~Mask() {
    ui_detail::NoteStructureChanged();
}

RectTransform& Graphic::GetRectTransform() {
    if (!m_rect || m_rectEpoch != ui_detail::StructureEpoch()) {
        // Adding a rectangle changes the structure: the epoch is read after.
        m_rect = &ui_detail::FindOrAdd<RectTransform>(GetGameObject());
        m_rectEpoch = ui_detail::StructureEpoch();
    }
    return *m_rect;
}

Canvas* Graphic::GetCanvas() const {
    return GetGameObject().GetComponentInParent<Canvas>(true);
}

void Graphic::Awake() {
    GetRectTransform();
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("m_sprite", &Image::m_sprite)
        .Field("m_type", &Image::m_type)
        .Field("m_fillMethod", &Image::m_fillMethod)
        .Field("m_fillOrigin", &Image::m_fillOrigin)
        .Field("m_fillAmount", &Image::m_fillAmount)
        .Field("m_preserveAspect", &Image::m_preserveAspect);
}

void Image::SetFillAmount(float amount) {
    m_fillAmount = std::clamp(amount, 0.f, 1.f);
}

void Image::DrawnArea(const Rect& screenRect, Rect& area, Rect& uv) const {
    area = screenRect;
    uv = m_sprite ? m_sprite->UvRect() : Rect{0, 0, 1, 1};
    if (m_preserveAspect && m_sprite && m_sprite->GetRect().height > 0.f && area.height > 0.f) {
        const float spriteAspect = m_sprite->GetRect().width / m_sprite->GetRect().height;
        const float rectAspect = area.width / area.height;
        // A sprite wider than the rectangle keeps the full width and is centred vertically,
        // otherwise the reverse. A 2:1 sprite in a 100 × 100 area becomes 100 × 50, moved down by
        // 25.
        if (spriteAspect > rectAspect) {
            const float h = area.width / spriteAspect;
            area.y += (area.height - h) * 0.5f;
            area.height = h;
        } else {
            const float w = area.height * spriteAspect;
            area.x += (area.width - w) * 0.5f;
            area.width = w;
        }
    }
    if (m_type != ImageType::Filled) {
        return;
    }
    // The field is also set through reflection, which bypasses SetFillAmount, so the range is
    // enforced again here.
    const float amount = std::clamp(m_fillAmount, 0.f, 1.f);
    const bool fromEnd = m_fillOrigin == 1;
    // Shortens one axis of a span to the filled part, kept at its start or (fromEnd) at its end.
    const auto fill = [&](float& start, float& size) {
        // For a start of 10, a size of 200 and an amount of 0.25, the filled part is 50 long and
        // starts at 10, or at 160 when fromEnd.
        const float filled = size * amount;
        if (fromEnd) {
            start += size - filled;
        }
        size = filled;
    };
    // The area and its texture coordinates are cut by the same fraction, so a bar uncovers its
    // sprite instead of squeezing it.
    if (m_fillMethod == FillMethod::Horizontal) {
        fill(area.x, area.width);
        fill(uv.x, uv.width);
    } else {
        fill(area.y, area.height);
        fill(uv.y, uv.height);
    }
}

void Image::Populate(OverlayDrawList& list, const Rect& screenRect, float) {
    Rect area, uv;
    DrawnArea(screenRect, area, uv);
    const Color c = DrawColor();
    // A fill amount of 0 ends here, as its area has no width or height.
    if (area.width <= 0.f || area.height <= 0.f || c.a <= 0.f) {
        return;
    }
    list.AddQuad(area, uv, c, m_sprite ? m_sprite->Texture() : nullptr);
}

} // namespace engine
