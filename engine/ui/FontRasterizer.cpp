// The process-wide font rasteriser slot.
#include "engine/ui/FontRasterizer.h"

namespace engine {

namespace {

std::unique_ptr<IFontRasterizer>& Slot() {
    // Function-local, so an installer running during static initialisation finds it constructed.
    static std::unique_ptr<IFontRasterizer> rasterizer;
    return rasterizer;
}

} // namespace

std::unique_ptr<IFontRasterizer> SetFontRasterizer(std::unique_ptr<IFontRasterizer> rasterizer) {
    std::unique_ptr<IFontRasterizer> previous = std::move(Slot());
    Slot() = std::move(rasterizer);
    return previous;
}

IFontRasterizer* FontRasterizerOrNull() {
    return Slot().get();
}

} // namespace engine
