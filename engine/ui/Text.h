// Text: a label on the canvas, drawn with a sans font through the font rasteriser (FontRasterizer.h)
// at the canvas's pixel scale, so it stays sharp at any window size. It
// wraps at its rectangle's width, aligns to one of nine anchors, can shrink to fit (best fit),
// scales with its object (a window popping in) without being laid out again, and understands the
// rich-text tags <b>, <i>, <color=#rrggbb[aa]> and <size=n> (closed by </b>, </i>, </color>,
// </size>); anything else in angle brackets is shown as written.
#pragma once

#include "engine/ui/Graphic.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
ENGINE_ENUM_NAMES(TextAnchor, {{0, "UpperLeft"},
                               {1, "UpperCenter"},
                               {2, "UpperRight"},
                               {3, "MiddleLeft"},
                               {4, "MiddleCenter"},
                               {5, "MiddleRight"},
                               {6, "LowerLeft"},
                               {7, "LowerCenter"},
                               {8, "LowerRight"}})

enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
ENGINE_ENUM_NAMES(FontStyle, {{0, "Normal"}, {1, "Bold"}, {2, "Italic"}, {3, "BoldAndItalic"}})

/// One stretch of text with one style, after the rich-text tags are taken out.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    Color color;
    int size = 0; ///< canvas units
};

class Text final : public Graphic {
    ENGINE_COMPONENT(Text, Graphic)
public:
    static void Reflect(TypeBuilder<Text>& t);

    std::string m_text;
    /// Canvas units (the reference resolution's pixels).
    int32_t m_fontSize = 40;
    FontStyle m_fontStyle = FontStyle::Normal;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    /// Break lines at the rectangle's width; off: lines run past it.
    bool m_wrapping = true;
    /// Best fit: the largest size from m_maxSize down to m_minSize at which the text fits the
    /// rectangle's width and height (a single word wider than the rectangle shrinks it too).
    bool m_autoSize = false;
    int32_t m_minSize = 10;
    int32_t m_maxSize = 120;
    bool m_richText = true;
    float m_lineSpacing = 1.f;

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }

    /// Splits text into styled runs. Unknown or malformed tags stay as text.
    static std::vector<TextRun> ParseRichText(const std::string& text, bool bold, bool italic,
                                              const Color& color, int size);

    /// What the label looks like at a pixel scale: the texture (null when there is nothing to show
    /// or no font), where it goes in screenRect, and the font size used (after best fit).
    struct Rendered {
        std::shared_ptr<Texture2D> texture;
        Rect area;
        int fontSize = 0;
        int lineCount = 0;
    };
    const Rendered& Render(const Rect& screenRect, float scale);

    void Populate(OverlayDrawList& list, const Rect& screenRect, float scale) override;

    /// Whether a font rasteriser is installed and found and opened a sans font.
    static bool FontAvailable();

private:
    /// What the texture was made from (with m_inputText); a change of any of it makes a new one.
    struct Inputs {
        int fontSize = -1, minSize = 0, maxSize = 0;
        FontStyle style = FontStyle::Normal;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool richText = false, wrapping = false, autoSize = false;
        float lineSpacing = 0.f, scale = 0.f, r = 0.f, g = 0.f, b = 0.f;
        int width = 0, height = 0;
        bool operator==(const Inputs&) const = default;
    };
    Inputs m_inputs;
    std::string m_inputText;
    Rendered m_rendered;
};

} // namespace engine
