// Image: a sprite, or a plain colour when it has none, stretched over its rectangle. Filled images
// show only a fraction of themselves (bars): horizontally from the left or right, or vertically
// from the bottom or top.
#pragma once

#include "engine/core/Asset.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

class Sprite;

enum class ImageType : int32_t { Simple = 0, Filled = 1 };
ENGINE_ENUM_NAMES(ImageType, {{0, "Simple"}, {1, "Filled"}})

enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1 };
ENGINE_ENUM_NAMES(FillMethod, {{0, "Horizontal"}, {1, "Vertical"}})

class Image final : public Graphic {
    ENGINE_COMPONENT(Image, Graphic)
public:
    static void Reflect(TypeBuilder<Image>& t);

    AssetRef<Sprite> m_sprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    /// 0: from the left (horizontal) or bottom (vertical); 1: from the right or top.
    int32_t m_fillOrigin = 0;
    /// Fraction shown, clamped to [0, 1].
    float m_fillAmount = 1.f;
    /// Keep the sprite's aspect ratio inside the rectangle (centred).
    bool m_preserveAspect = false;

    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);

    /// The part of the rectangle drawn (screen pixels) and its texture coordinates.
    void DrawnArea(const Rect& screenRect, Rect& area, Rect& uv) const;
    void Populate(OverlayDrawList& list, const Rect& screenRect, float scale) override;
};

} // namespace engine
