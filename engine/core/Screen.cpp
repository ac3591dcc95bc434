/*
 * Stores the screen metrics, starting from portrait defaults.
 */
#include "engine/core/Screen.h"

namespace engine {

int Screen::s_width = 540;
int Screen::s_height = 960;
Rect Screen::s_safeArea{0, 0, 540, 960};
float Screen::s_dpi = 96.f;

void Screen::SetSize(int width, int height) {
    // Must be tested before the size changes; a custom safe area is kept.
    const bool safeWasWhole = s_safeArea == Rect{0, 0, float(s_width), float(s_height)};
    s_width = width;
    s_height = height;
    if (safeWasWhole) {
        s_safeArea = Rect{0, 0, float(width), float(height)};
    }
}

} // namespace engine
