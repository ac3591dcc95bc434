// The UI's font rasteriser on SDL2_ttf, with the faces found through fontconfig (DejaVu Sans on
// these machines). It needs SDL_ttf only, no video, so headless programs use it as well.
#pragma once

#include "engine/ui/FontRasterizer.h"

#include <memory>

namespace engine {

std::unique_ptr<IFontRasterizer> CreateSdlFontRasterizer();

} // namespace engine
