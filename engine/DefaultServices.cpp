// The process-wide services every program built on the engine starts with, installed before main:
// the SDL2_ttf + fontconfig rasteriser behind the UI's labels, so that headless tests, simulations
// and the windowed game lay text out alike. A program may replace them (SetFontRasterizer).
#include "engine/platform/SdlFontRasterizer.h"
#include "engine/ui/FontRasterizer.h"

namespace engine {
namespace {

const bool s_fontRasterizerInstalled = (SetFontRasterizer(CreateSdlFontRasterizer()), true);

} // namespace
} // namespace engine
