// Labels: rich-text parsing, line breaking and rasterising through the font rasteriser into a
// texture.
#include "engine/ui/Text.h"

#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/FontRasterizer.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// The installed rasteriser's face for a run at a pixel scale, or null (no rasteriser or no font).
IFontFace* FaceFor(const TextRun& run, int pixelSize) {
    // Looked up again on each call rather than stored, so both measuring and drawing ask with the
    // same style and pixel size and must handle null.
    IFontRasterizer* fonts = FontRasterizerOrNull();
    return fonts ? fonts->Face(run.bold, run.italic, pixelSize) : nullptr;
}

// Accepts exactly "#rrggbb" or "#rrggbbaa", in either letter case. out is written only on success,
// so a caller's colour survives a bad string.
bool ParseHexColor(std::string_view hex, Color& out) {
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) {
        return false;
    }
    // Alpha starts at 255, so the six-digit form is opaque.
    uint32_t channels[4] = {0, 0, 0, 255};
    // i steps over digit pairs and hex[i + k] skips the '#'. For "#ff8000" i takes 0, 2 and 4,
    // giving 255, 128 and 0; the nine-character form adds i = 6 for alpha.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        uint32_t value = 0;
        for (size_t k = 1; k <= 2; ++k) {
            const char c = hex[i + k];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= uint32_t(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= uint32_t(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= uint32_t(c - 'A' + 10);
            } else {
                return false;
            }
        }
        channels[i / 2] = value;
    }
    out = Color{channels[0] / 255.f, channels[1] / 255.f, channels[2] / 255.f, channels[3] / 255.f};
    return true;
}

/// One word, space or line break of a run, measured at the pixel size.
struct Piece {
    std::string text;
    // Index into the runs given to LayOut; it means something only together with that same vector.
    size_t run = 0;
    bool space = false;
    bool newline = false;
    // Pixels; stays 0 for a line break, which is never measured.
    int width = 0;
};

struct Line {
    size_t first = 0, end = 0; ///< pieces [first, end)
    // Pixels up to the end of the last word, which is what alignment works from.
    int width = 0;
    // The largest ascent of the line's faces: the distance from the line's top to the baseline
    // shared by its runs.
    int ascent = 0;
    int height = 0;
    bool wrapped = false; ///< began at an automatic break: its leading spaces are dropped
};

/// Whether piece k is a dropped leading space of its line.
bool IsDroppedSpace(const std::vector<Piece>& pieces, const Line& line, size_t k) {
    if (!line.wrapped) {
        return false;
    }
    for (size_t i = line.first; i <= k; ++i) {
        if (!pieces[i].space) {
            return false;
        }
    }
    return true;
}

// Measured text, ready to draw: Render walks lines, and through them pieces. width is that of the
// widest line and height the sum of the line heights, both in pixels.
struct LayoutResult {
    std::vector<Piece> pieces;
    std::vector<Line> lines;
    int width = 0;
    int height = 0;
    // False when a face could not be opened; the sizes are then not to be used. Empty input gives
    // true with no lines and zero size.
    bool ok = false;
};

// Canvas units to whole pixels, never below 1: size 40 at scale 1.5 gives 60, while size 1 at
// scale 0.3 would round to 0 and gives 1.
int PixelSize(int size, float scale) {
    return std::max(1, int(std::lround(float(size) * scale)));
}

// Works in three passes: cut the runs into pieces, measure them, then gather them into lines.
// maxWidth is in pixels, and 0 or less turns wrapping off. Best fit calls this once per size it
// tries, so it only measures and draws nothing.
LayoutResult LayOut(const std::vector<TextRun>& runs, float scale, int maxWidth, float lineSpacing) {
    LayoutResult result;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::string& s = runs[r].text;
        size_t i = 0;
        // Each turn takes one line break, a whole stretch of spaces or a whole word, so "a  b\nc"
        // becomes five pieces: "a", two spaces, "b", the break, "c". Every branch moves i on by at
        // least one, which ends the loop.
        while (i < s.size()) {
            Piece piece;
            piece.run = r;
            if (s[i] == '\n') {
                piece.newline = true;
                ++i;
            } else if (s[i] == ' ') {
                size_t j = i;
                while (j < s.size() && s[j] == ' ') {
                    ++j;
                }
                piece.text = s.substr(i, j - i);
                piece.space = true;
                i = j;
            } else {
                size_t j = i;
                while (j < s.size() && s[j] != ' ' && s[j] != '\n') {
                    ++j;
                }
                piece.text = s.substr(i, j - i);
                i = j;
            }
            result.pieces.push_back(std::move(piece));
        }
    }
    for (Piece& p : result.pieces) {
        if (p.newline) {
            continue;
        }
        const TextRun& run = runs[p.run];
        const IFontFace* face = FaceFor(run, PixelSize(run.size, scale));
        if (!face) {
            // ok is still false and no line exists yet, so the caller sees a failed layout.
            return result;
        }
        p.width = face->MeasureWidth(p.text);
    }
    bool facesOpen = true;
    Line line;
    // Closes the current line before piece end, stores it and starts the next one at end. A caller
    // that wants to skip a piece, such as a line break, must move line.first itself afterwards.
    auto finish = [&](size_t end) {
        line.end = end;
        // Trailing spaces do not count towards the width of a line.
        int width = 0, widthWithSpaces = 0;
        for (size_t k = line.first; k < line.end; ++k) {
            if (IsDroppedSpace(result.pieces, line, k)) {
                continue;
            }
            widthWithSpaces += result.pieces[k].width;
            if (!result.pieces[k].space) {
                // Taken over only at a word, so spaces count once a word follows them. Word 40,
                // space 10, word 30, space 10 gives 80, not 90; a line of spaces alone gives 0.
                width = widthWithSpaces;
            }
        }
        line.width = width;
        int ascent = 0, height = 0;
        // Raises the line's ascent and height to those of one run's face, so a line with mixed
        // sizes is as tall as its tallest run.
        auto measure = [&](size_t runIndex) {
            const IFontFace* face = FaceFor(runs[runIndex], PixelSize(runs[runIndex].size, scale));
            if (!face) {
                // Only a text of line breaks alone gets here without having opened its faces.
                facesOpen = false;
                return;
            }
            ascent = std::max(ascent, face->Ascent());
            // Line spacing scales the step from line to line but leaves the ascent alone: a skip
            // of 48 at 1.5 gives 72.
            height = std::max(height, int(std::lround(float(face->LineSkip()) * lineSpacing)));
        };
        for (size_t k = line.first; k < line.end; ++k) {
            if (!result.pieces[k].newline) {
                measure(result.pieces[k].run);
            }
        }
        if (height == 0) {
            // An empty line keeps the height of the run it belongs to.
            measure(line.first < result.pieces.size() ? result.pieces[line.first].run
                                                      : (runs.empty() ? 0 : runs.size() - 1));
        }
        line.ascent = ascent;
        line.height = height;
        result.lines.push_back(line);
        // Also clears wrapped, so only the automatic break below sets it, after calling finish.
        line = Line{};
        line.first = end;
    };
    int x = 0;
    for (size_t k = 0; k < result.pieces.size(); ++k) {
        const Piece& p = result.pieces[k];
        if (p.newline) {
            finish(k);
            // The break itself belongs to no line. Two breaks in a row therefore give a line with
            // first equal to end, which finish treats as empty.
            line.first = k + 1;
            x = 0;
            continue;
        }
        // x > 0 keeps a word wider than maxWidth on a line of its own instead of putting an empty
        // line before it. With a limit of 100, a word of 40, a space of 10 and a word of 60 reach
        // 110, so the second word moves down and the first line measures 40.
        if (maxWidth > 0 && !p.space && x > 0 && x + p.width > maxWidth) {
            // Break before the word; the spaces that ended the previous line stay there, unseen.
            finish(k);
            line.wrapped = true;
            x = 0;
        }
        if (IsDroppedSpace(result.pieces, line, k)) {
            continue;
        }
        x += p.width;
    }
    // The last line has no break to close it. A text ending in a line break gets one more, empty
    // line here: "a\n" has two.
    if (!runs.empty()) {
        finish(result.pieces.size());
    }
    for (const Line& l : result.lines) {
        result.width = std::max(result.width, l.width);
        result.height += l.height;
    }
    result.ok = facesOpen;
    return result;
}

// Copies one word's coverage into the texture in the run's colour. x and yTop are pixels from the
// texture's top left corner, and whatever falls outside is clipped, so negative positions are
// allowed.
void Blit(Texture2D& target, const AlphaBitmap& glyphs, int x, int yTop, const Color& color) {
    std::vector<uint8_t>& pixels = target.RawPixels();
    const int tw = target.Width(), th = target.Height();
    const uint8_t r = uint8_t(std::lround(std::clamp(color.r, 0.f, 1.f) * 255.f));
    const uint8_t g = uint8_t(std::lround(std::clamp(color.g, 0.f, 1.f) * 255.f));
    const uint8_t b = uint8_t(std::lround(std::clamp(color.b, 0.f, 1.f) * 255.f));
    const float a = std::clamp(color.a, 0.f, 1.f);
    for (int sy = 0; sy < glyphs.height; ++sy) {
        // In a texture 10 pixels high, glyph row 0 at yTop 0 lands in row 9.
        const int ty = th - 1 - (yTop + sy); // the texture's row 0 is the bottom row
        if (ty < 0 || ty >= th) {
            continue;
        }
        const uint8_t* row = &glyphs.alpha[size_t(sy) * size_t(glyphs.width)];
        for (int sx = 0; sx < glyphs.width; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= tw) {
                continue;
            }
            const uint8_t alpha = uint8_t(std::lround(float(row[sx]) * a));
            uint8_t* dst = &pixels[(size_t(ty) * size_t(tw) + size_t(tx)) * 4];
            // The stronger coverage wins instead of being blended, so the faint edge of one word
            // does not wipe out a neighbour it overlaps. Fully transparent pixels write nothing.
            if (alpha > dst[3]) {
                dst[0] = r;
                dst[1] = g;
                dst[2] = b;
                dst[3] = alpha;
            }
        }
    }
}

} // namespace

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("m_text", &Text::m_text)
        .Field("m_fontSize", &Text::m_fontSize)
        .Field("m_fontStyle", &Text::m_fontStyle)
        .Field("m_alignment", &Text::m_alignment)
        .Field("m_wrapping", &Text::m_wrapping)
        .Field("m_autoSize", &Text::m_autoSize)
        .Field("m_minSize", &Text::m_minSize)
        .Field("m_maxSize", &Text::m_maxSize)
        .Field("m_richText", &Text::m_richText)
        .Field("m_lineSpacing", &Text::m_lineSpacing);
}

bool Text::FontAvailable() {
    IFontRasterizer* fonts = FontRasterizerOrNull();
    // Having a font is not enough: a regular face must really open, and 12 pixels serves as the
    // trial size.
    return fonts && fonts->HasFont() && fonts->Face(false, false, 12);
}

// A single pass that keeps one stack per style property. The arguments sit at the bottom of the
// stacks and are never popped, so back() is always valid and a closing tag with nothing open stays
// as text. Separate stacks also let tags overlap, as in <b><i></b></i>.
std::vector<TextRun> Text::ParseRichText(const std::string& text, bool bold, bool italic, const Color& color,
                                         int size) {
    std::vector<TextRun> runs;
    std::vector<bool> boldStack{bold}, italicStack{italic};
    std::vector<Color> colorStack{color};
    std::vector<int> sizeStack{size};
    std::string current;
    // Must run before any stack changes, since it gives the collected text the style now on top.
    // Nothing collected means no run, so "<b></b>" leaves none.
    auto flush = [&] {
        if (!current.empty()) {
            runs.push_back(
                {current, boldStack.back(), italicStack.back(), colorStack.back(), sizeStack.back()});
            current.clear();
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string::npos) {
                const std::string_view tag(text.data() + i + 1, close - i - 1);
                bool handled = true;
                if (tag == "b" || tag == "i") {
                    flush();
                    (tag == "b" ? boldStack : italicStack).push_back(true);
                } else if (tag == "/b" && boldStack.size() > 1) {
                    flush();
                    boldStack.pop_back();
                } else if (tag == "/i" && italicStack.size() > 1) {
                    flush();
                    italicStack.pop_back();
                } else if (tag.starts_with("color=")) {
                    Color c;
                    if (ParseHexColor(tag.substr(6), c)) {
                        flush();
                        colorStack.push_back(c);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/color" && colorStack.size() > 1) {
                    flush();
                    colorStack.pop_back();
                } else if (tag.starts_with("size=")) {
                    const std::string_view digits = tag.substr(5);
                    int value = 0;
                    // One to four digits and above zero, so 1 to 9999; <size=0> and <size=+5> stay
                    // as text. The number replaces the current size rather than adding to it.
                    bool ok = !digits.empty() && digits.size() <= 4;
                    for (char c : digits) {
                        ok = ok && c >= '0' && c <= '9';
                        value = value * 10 + (c - '0');
                    }
                    if (ok && value > 0) {
                        flush();
                        sizeStack.push_back(value);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/size" && sizeStack.size() > 1) {
                    flush();
                    sizeStack.pop_back();
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the one character is taken, even when a tag was refused, so the text after a stray
        // '<' is still searched: "<<b>" gives a literal '<' and then bold.
        current += text[i];
        ++i;
    }
    flush();
    return runs;
}

// Two steps: the texture is remade only when an input changed, then its place is worked out on
// every call. The result is a reference to m_rendered, which the next call overwrites.
const Text::Rendered& Text::Render(const Rect& screenRect, float scale) {
    // Alpha is left at 1 and is not among the inputs, so fading the label does not make a new
    // texture.
    const Color base{m_color.r, m_color.g, m_color.b, 1.f};
    const bool bold = m_fontStyle == FontStyle::Bold || m_fontStyle == FontStyle::BoldAndItalic;
    const bool italic = m_fontStyle == FontStyle::Italic || m_fontStyle == FontStyle::BoldAndItalic;
    // Rounded, not truncated: a label moving on the screen has a width that float noise puts a hair
    // either side of a whole pixel, and it must not be laid out and rasterised again every frame.
    const int width = int(std::lround(screenRect.width));
    const int height = int(std::lround(screenRect.height));
    // Filled by position, so the order must match the fields of Inputs. Anything new that affects
    // the pixels has to be added in both places, or the old texture stays in use.
    const Inputs inputs{m_fontSize, m_minSize,  m_maxSize,  m_fontStyle,   m_alignment,
                        m_richText, m_wrapping, m_autoSize, m_lineSpacing, scale,
                        base.r,     base.g,     base.b,     width,         height};
    if (inputs != m_inputs || m_inputText != m_text) {
        m_inputs = inputs;
        m_inputText = m_text;
        m_rendered = Rendered{};
        // 0 means no wrapping to LayOut, so a wrapped label in a very narrow rectangle passes at
        // least 1.
        const int maxWidth = m_wrapping ? std::max(1, int(screenRect.width)) : 0;
        // size is only the base size: text inside a <size=n> tag keeps its own size while best fit
        // tries others.
        auto runsAt = [&](int size) {
            return m_richText ? ParseRichText(m_text, bold, italic, base, size)
                              : std::vector<TextRun>{{m_text, bold, italic, base, size}};
        };
        int size = m_fontSize;
        if (m_autoSize) {
            // Tolerates m_minSize and m_maxSize given the wrong way round, and keeps sizes at 1 or
            // more.
            const int top = std::max(1, std::max(m_maxSize, m_minSize));
            const int bottom = std::max(1, std::min(m_minSize, m_maxSize));
            // Wrapping breaks lines only between words, so a word longer than the rectangle still
            // overflows it: the width is checked whether or not the text wraps.
            auto fits = [&](int candidate) {
                const LayoutResult trial = LayOut(runsAt(candidate), scale, maxWidth, m_lineSpacing);
                return trial.ok && trial.width <= int(std::ceil(screenRect.width)) &&
                       trial.height <= int(std::ceil(screenRect.height));
            };
            // The largest size that fits, by bisection: a text only grows with its size, and every
            // size tried opens a font of that size.
            int lo = bottom, hi = top;
            while (lo < hi) {
                // Rounded up so that lo = mid always makes progress: with lo 10 and hi 11, mid is
                // 11, whereas rounding down would give 10 for ever. The range 10 to 120 starts at
                // 65.
                const int mid = lo + (hi - lo + 1) / 2;
                if (fits(mid)) {
                    lo = mid;
                } else {
                    hi = mid - 1;
                }
            }
            // The smallest size is used even if it does not fit, as the search never tests it.
            size = lo;
        }
        const std::vector<TextRun> runs = runsAt(size);
        const LayoutResult layout = LayOut(runs, scale, maxWidth, m_lineSpacing);
        m_rendered.fontSize = size;
        m_rendered.lineCount = int(layout.lines.size());
        // Spaces or line breaks alone have no width and leave the texture null, though lineCount
        // is still set.
        if (layout.ok && layout.width > 0 && layout.height > 0) {
            // As large as the text, not the rectangle: lines are aligned to each other in here,
            // and the whole block is aligned to the rectangle further down.
            auto texture = std::make_shared<Texture2D>(layout.width, layout.height);
            texture->mipmaps = false;
            texture->wrapMode = TextureWrapMode::Clamp;
            // The anchors are numbered row by row, so the remainder is the column and the quotient
            // the row: LowerCenter, 7, gives column 1 and row 2.
            const int column = int(m_alignment) % 3;
            AlphaBitmap glyphs; // reused by every word
            int y = 0;
            for (const Line& line : layout.lines) {
                int x = column == 0   ? 0
                        : column == 1 ? (layout.width - line.width) / 2
                                      : layout.width - line.width;
                for (size_t k = line.first; k < line.end; ++k) {
                    const Piece& p = layout.pieces[k];
                    if (p.newline || IsDroppedSpace(layout.pieces, line, k)) {
                        continue;
                    }
                    // Spaces draw nothing but still move x on.
                    if (!p.space) {
                        const TextRun& run = runs[p.run];
                        const IFontFace* face = FaceFor(run, PixelSize(run.size, scale));
                        if (face && face->Render(p.text, glyphs)) {
                            // Lowers smaller faces onto the common baseline: with a line ascent of
                            // 30, a face with ascent 20 starts 10 pixels further down.
                            Blit(*texture, glyphs, x, y + line.ascent - face->Ascent(), run.color);
                        }
                    }
                    x += p.width;
                }
                y += line.height;
            }
            texture->Apply();
            m_rendered.texture = std::move(texture);
        }
    }
    // Placement follows the rectangle every frame (moving labels keep their texture).
    if (m_rendered.texture) {
        const float w = float(m_rendered.texture->Width());
        const float h = float(m_rendered.texture->Height());
        const int column = int(m_alignment) % 3;
        const int row = int(m_alignment) / 3;
        float x = column == 0   ? screenRect.x
                  : column == 1 ? screenRect.x + (screenRect.width - w) * 0.5f
                                : screenRect.XMax() - w;
        float y = row == 0   ? screenRect.YMax() - h
                  : row == 1 ? screenRect.y + (screenRect.height - h) * 0.5f
                             : screenRect.y;
        // Whole pixels, so that texels fall on screen pixels and the glyphs stay sharp.
        m_rendered.area = Rect{std::round(x), std::round(y), w, h};
    }
    return m_rendered;
}

void Text::Populate(OverlayDrawList& list, const Rect& screenRect, float scale) {
    if (m_text.empty()) {
        return;
    }
    // The scale of the object and its parents under the canvas (a window popping in): the label is
    // laid out in its unscaled rectangle and drawn scaled with it, so it grows and shrinks with its
    // box instead of keeping its pixel size (and overflowing a shrunken box) or being fitted and
    // rasterised again every frame.
    const Vector2 size = GetRectTransform().Size() * scale;
    auto ratio = [](float scaled, float unscaled) {
        const float k = unscaled > 0.f ? scaled / unscaled : 1.f;
        // Float noise around 1 is snapped away, so an unscaled label keeps exactly its rectangle.
        // A rectangle without size counts as unscaled.
        return std::abs(k - 1.f) < 1e-4f ? 1.f : k;
    };
    const float kx = ratio(screenRect.width, size.x);
    const float ky = ratio(screenRect.height, size.y);
    if (kx <= 0.f || ky <= 0.f) {
        return; // scaled to nothing
    }
    // Same corner, size before scaling: a label 400 pixels wide shown at 200 has kx 0.5 and is
    // laid out at 400. The size Render sees thus stays the same during the animation, and so does
    // the texture.
    const Rect unscaled{screenRect.x, screenRect.y, screenRect.width / kx, screenRect.height / ky};
    const Rendered& r = Render(unscaled, scale);
    const Color c = DrawColor();
    if (!r.texture || c.a <= 0.f) {
        return;
    }
    // Scales the block's offset from that shared corner along with its size, so at kx 0.5 an
    // offset of 100 becomes 50. r itself is left unscaled.
    const Rect area{screenRect.x + (r.area.x - screenRect.x) * kx,
                    screenRect.y + (r.area.y - screenRect.y) * ky, r.area.width * kx, r.area.height * ky};
    // Run colours are baked into the texture; the tint and the alpha still apply per frame.
    list.AddQuad(area, Rect{0, 0, 1, 1}, Color{Tint().r, Tint().g, Tint().b, c.a}, r.texture);
}

} // namespace engine
