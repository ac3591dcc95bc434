// RawImage on the canvas: its texture drawn over its rectangle with the uv rectangle moved by its own
// rendering material, and a plain colour without a texture.
#include "UITestSupport.h"

#include "engine/render/Material.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UIRenderer.h"

using namespace engine;
using testing_support::UIFixture;

// Four corners come out per image, with v[0] at the lower left and v[2] at the upper right. A 400
// x 200 rectangle centred on a 1080 x 1920 screen spans x 340 to 740 and y 860 to 1060, which is
// where the expected positions come from.
TEST_F(UIFixture, ARawImageDrawsItsUvRectangleMovedByItsMaterial) {
    RectTransform* rt = MakeRect("Pattern", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {400.f, 200.f});
    auto* image = rt->GetGameObject().AddComponent<RawImage>();
    auto texture = std::make_shared<Texture2D>(4, 4);
    image->SetTexture(texture);
    image->SetUvRect({0.f, 0.f, 2.f, 1.f}); // tiled twice across
    struct Case {
        Vector2 offset, scale;
        Rect uv;
    };
    // The drawn rectangle is uv * scale + offset on each axis. In the last case x runs from 0 *
    // 0.5 + 1 = 1 to 2 * 0.5 + 1 = 2, and y from 0 to 1 * 2 = 2.
    const Case cases[] = {
        {{0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f, 2.f, 1.f}},
        {{0.25f, -3.5f}, {1.f, 1.f}, {0.25f, -3.5f, 2.f, 1.f}},
        {{1.f, 0.f}, {0.5f, 2.f}, {1.f, 0.f, 1.f, 2.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
        image->MaterialForRendering().SetTextureOffset("_MainTex", c.offset);
        image->MaterialForRendering().SetTextureScale("_MainTex", c.scale);
        OverlayDrawList list;
        UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
        // Fatal checks, because the lines below index into both lists.
        ASSERT_EQ(list.Vertices().size(), 4u);
        ASSERT_EQ(list.Commands().size(), 1u);
        EXPECT_EQ(list.Commands()[0].texture, texture);
        const auto& v = list.Vertices();
        EXPECT_FLOAT_EQ(v[0].position.x, 340.f);
        EXPECT_FLOAT_EQ(v[2].position.y, 1060.f);
        EXPECT_FLOAT_EQ(v[0].uv.x, c.uv.x);
        EXPECT_FLOAT_EQ(v[0].uv.y, c.uv.y);
        EXPECT_FLOAT_EQ(v[2].uv.x, c.uv.XMax());
        EXPECT_FLOAT_EQ(v[2].uv.y, c.uv.YMax());
    }
    // The loop sets offset and scale through separate calls, so a new material per call would lose
    // the first value.
    EXPECT_EQ(&image->MaterialForRendering(), &image->MaterialForRendering()) << "one material of its own";
}

// The same component is built twice, first opaque and then clear, so the colour alone decides
// whether a quad appears.
TEST_F(UIFixture, ARawImageWithoutATextureIsAPlainColourAndAClearOneDrawsNothing) {
    RectTransform* rt = MakeRect("Plain", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 100.f});
    auto* image = rt->GetGameObject().AddComponent<RawImage>();
    image->SetColor({0.f, 1.f, 0.f, 1.f});
    OverlayDrawList list;
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    ASSERT_EQ(list.Commands().size(), 1u);
    EXPECT_EQ(list.Commands()[0].texture, nullptr);
    EXPECT_EQ(EventSystem::RaycastTopmost({540.f, 960.f}), image) << "a raycast target like other graphics";
    image->SetColor(Color::Clear());
    // Emptied first, so vertices of the first build cannot be taken for output of the second.
    list.Clear();
    UIRenderer::Instance().BuildOverlay(list, 1080, 1920);
    EXPECT_TRUE(list.Vertices().empty());
}
