// Registration of the UI canvas types and the built-in shape sprites.
#include "engine/ui/UITypes.h"

#include "engine/content/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// A white disc (inner 0) or ring of the given inner radius fraction, anti-aliased, on clear.
std::shared_ptr<Sprite> MakeShape(float inner) {
    // The edge of the shape lies 64 pixels from the texture's centre, so the disc just touches the
    // sides and the corners stay clear.
    constexpr int kSize = 128;
    auto texture = std::make_shared<Texture2D>(kSize, kSize);
    const float radius = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Distances are measured from pixel centres, hence the half, which keeps the shape
            // symmetric.
            const float dx = float(x) + 0.5f - radius, dy = float(y) + 0.5f - radius;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls from 1 to 0 over the last pixel of radius: pixel (127, 64) lies about
            // 63.5 from the centre and gets about 0.5.
            float a = std::clamp(radius - d, 0.f, 1.f);
            // For inner 0.8 alpha rises from 0 at distance 51.2 to 1 at 52.2. The disc skips this,
            // as its four centre pixels, at distance 0.71, would turn partly transparent.
            if (inner > 0.f) {
                a = std::min(a, std::clamp(d - inner * radius, 0.f, 1.f));
            }
            texture->SetPixel(x, y, Color{1.f, 1.f, 1.f, a});
        }
    }
    texture->mipmaps = false;
    texture->wrapMode = TextureWrapMode::Clamp;
    texture->Apply();
    return Sprite::Create(std::move(texture));
}

} // namespace

void RegisterUITypes() {
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<RawImage>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<Button>();
    TypeRegistry::Register<Toggle>();
    TypeRegistry::Register<Mask>();
    TypeRegistry::Register<EventTrigger>();
    TypeRegistry::Register<EventSystem>();
    TypeRegistry::Register<ScrollRect>();
    // Circle stands for both sprites, since they are registered together; a repeated call then
    // builds no new textures.
    if (!Assets::Find("builtin/ui/Circle")) {
        Assets::Register("builtin/ui/Circle", MakeShape(0.f));
        Assets::Register("builtin/ui/Ring", MakeShape(0.8f));
    }
}

} // namespace engine
