// The font rasteriser behind the UI's labels: opens a sans face at a pixel size, measures strings
// and renders them into 8-bit coverage bitmaps. The UI lays text out through this interface only;
// the implementation (SDL2_ttf + fontconfig) is installed process-wide where the engine is put
// together, so headless programs and the windowed game measure text alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Coverage of rendered text, one byte per pixel (0 none, 255 full), rows from the top.
struct AlphaBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha; ///< width * height bytes, row-major, top row first
};

/// One face at one pixel size. Owned by its rasteriser; valid as long as the rasteriser lives.
class IFontFace {
public:
    virtual ~IFontFace() = default;
    /// Pixels from the top of a line to its baseline.
    virtual int Ascent() const = 0;
    /// Pixels from one line's top to the next line's top.
    virtual int LineSkip() const = 0;
    /// Width in pixels of the UTF-8 string drawn in this face.
    virtual int MeasureWidth(const std::string& utf8) const = 0;
    /// Renders the UTF-8 string into out (resized to fit); false when nothing could be drawn.
    virtual bool Render(const std::string& utf8, AlphaBitmap& out) const = 0;
};

class IFontRasterizer {
public:
    virtual ~IFontRasterizer() = default;
    /// Whether a regular sans face exists at all (looked up once).
    virtual bool HasFont() = 0;
    /// The sans face of this style at pixelSize, opened on first use and kept; null when it cannot be
    /// opened (the reason is logged once).
    virtual IFontFace* Face(bool bold, bool italic, int pixelSize) = 0;
};

/// Installs the process-wide rasteriser (null: labels draw nothing) and returns the previous one.
/// Main thread only.
std::unique_ptr<IFontRasterizer> SetFontRasterizer(std::unique_ptr<IFontRasterizer> rasterizer);
/// The installed rasteriser, or null.
IFontRasterizer* FontRasterizerOrNull();

} // namespace engine
