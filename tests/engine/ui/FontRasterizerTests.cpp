// Labels through the font rasteriser: every program of the engine starts with one installed, and
// the layout (word widths, wrapping, line heights, where each word's ink lands) follows exactly what
// the installed rasteriser measures. A rasteriser with fixed metrics makes those positions exact.
#include "UITestSupport.h"

#include "engine/render/Texture2D.h"
#include "engine/ui/FontRasterizer.h"
#include "engine/ui/Text.h"

using namespace engine;
using testing_support::UIFixture;

namespace {

/// Every byte is kWidth pixels wide and a line kLineSkip high; a rendered word is solid ink.
/// openFaces false: no face opens (a missing font file).
class FixedFontRasterizer final : public IFontRasterizer {
public:
    static constexpr int kWidth = 10, kAscent = 8, kLineSkip = 12;
    explicit FixedFontRasterizer(bool openFaces = true) : m_face(openFaces) {}

    bool HasFont() override { return m_face.open; }
    IFontFace* Face(bool, bool, int) override { return m_face.open ? &m_face : nullptr; }

private:
    struct FixedFace final : IFontFace {
        explicit FixedFace(bool o) : open(o) {}
        int Ascent() const override { return kAscent; }
        int LineSkip() const override { return kLineSkip; }
        int MeasureWidth(const std::string& utf8) const override { return int(utf8.size()) * kWidth; }
        bool Render(const std::string& utf8, AlphaBitmap& out) const override {
            out.width = MeasureWidth(utf8);
            out.height = kLineSkip;
            out.alpha.assign(size_t(out.width) * size_t(out.height), 255);
            return true;
        }
        bool open;
    };
    FixedFace m_face;
};

/// Puts a rasteriser in place for the test and gives the previous one back afterwards.
class TextWithRasterizer : public UIFixture {
protected:
    void Install(std::unique_ptr<IFontRasterizer> rasterizer) {
        std::unique_ptr<IFontRasterizer> previous = SetFontRasterizer(std::move(rasterizer));
        if (!m_installed) {
            m_previous = std::move(previous); // the one the program started with
            m_installed = true;
        }
    }
    void TearDown() override {
        if (m_installed) {
            SetFontRasterizer(std::move(m_previous));
        }
        UIFixture::TearDown();
    }
    Text* MakeLabel(const std::string& text, Vector2 size) {
        auto* rt = MakeRect("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        auto* label = rt->GetGameObject().AddComponent<Text>();
        label->SetText(text);
        label->m_fontSize = 20;
        m_screen = rt->ScreenRect();
        return label;
    }
    /// The alpha of the texture at (x, y) counted from its top-left corner.
    static uint8_t AlphaAt(const Texture2D& texture, int x, int yFromTop) {
        const int row = texture.Height() - 1 - yFromTop;
        return texture.RawPixels()[(size_t(row) * size_t(texture.Width()) + size_t(x)) * 4 + 3];
    }

    Rect m_screen;

private:
    std::unique_ptr<IFontRasterizer> m_previous;
    bool m_installed = false;
};

} // namespace

TEST(FontRasterizer, EveryProgramOfTheEngineStartsWithOne) {
    // The default is installed by a library nothing calls into; a link that dropped it would leave
    // every label blank and the label tests skipped.
    EXPECT_NE(FontRasterizerOrNull(), nullptr);
}

TEST_F(TextWithRasterizer, WrapsAndPlacesWordsByTheRasterizersMetrics) {
    using F = FixedFontRasterizer;
    Install(std::make_unique<F>());
    ASSERT_TRUE(Text::FontAvailable());
    // "aa bb" is exactly 50 wide; "cc" breaks onto a second line, its leading space dropped.
    Text* label = MakeLabel("aa bb cc", {50, 100});
    label->m_alignment = TextAnchor::UpperRight;
    const Text::Rendered& r = label->Render(m_screen, 1.f);
    ASSERT_TRUE(r.texture);
    EXPECT_EQ(r.lineCount, 2);
    EXPECT_EQ(r.texture->Width(), 5 * F::kWidth);
    EXPECT_EQ(r.texture->Height(), 2 * F::kLineSkip);
    struct Probe {
        int x, y;
        bool ink;
    };
    // Line one: "aa" [0,20), space [20,30), "bb" [30,50). Line two, right-aligned: "cc" [30,50).
    const Probe probes[] = {{0, 0, true},   {19, 11, true},  {25, 5, false}, {30, 0, true}, {49, 11, true},
                            {0, 12, false}, {29, 23, false}, {30, 12, true}, {49, 23, true}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
        EXPECT_EQ(AlphaAt(*r.texture, p.x, p.y), p.ink ? 255 : 0);
    }
}

TEST_F(TextWithRasterizer, DrawsNothingWithoutAFaceAndDoesNotCrash) {
    struct Case {
        const char* name;
        bool installed;
        bool facesOpen;
    };
    const Case cases[] = {{"no rasteriser", false, false}, {"no face opens", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.installed ? std::make_unique<FixedFontRasterizer>(c.facesOpen) : nullptr);
        EXPECT_FALSE(Text::FontAvailable());
        // Line breaks alone measure their lines without any word having opened a face.
        for (const char* text : {"LEVEL 1", "\n\n"}) {
            Text* label = MakeLabel(text, {200, 100});
            EXPECT_FALSE(label->Render(m_screen, 1.f).texture) << text;
        }
    }
}

TEST_F(TextWithRasterizer, AMovingLabelWhoseWidthWobblesAroundAWholePixelKeepsItsTexture) {
    Install(std::make_unique<FixedFontRasterizer>());
    Text* label = MakeLabel("SKY", {110, 40});
    const Rect exact = m_screen;
    const std::shared_ptr<Texture2D> first = label->Render(exact, 1.f).texture;
    ASSERT_TRUE(first);
    // The same rectangle placed elsewhere, its width a float step either side of 110.
    for (float width : {109.99999f, 110.00001f, 109.9999f}) {
        SCOPED_TRACE(width);
        const Rect moved{exact.x + 37.3f, exact.y - 12.7f, width, exact.height};
        EXPECT_EQ(label->Render(moved, 1.f).texture, first) << "not rasterised again";
    }
    const Rect wider{exact.x, exact.y, exact.width + 1.f, exact.height};
    EXPECT_NE(label->Render(wider, 1.f).texture, first) << "a real change of size still counts";
}
