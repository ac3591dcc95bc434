// Screen: the size of the drawable area, its safe area and density, set by the platform layer when
// the window changes (headless values otherwise).
#pragma once

#include "engine/core/Math.h"

namespace engine {

/// The drawable area in pixels; origin bottom-left, y up.
class Screen {
public:
    static int Width() { return s_width; }
    static int Height() { return s_height; }
    /// The part of the screen not covered by notches and rounded corners (the whole window on desktop).
    static Rect SafeArea() { return s_safeArea; }
    static float Dpi() { return s_dpi; }
    /// Set by the platform layer when the window size changes.
    static void SetSize(int width, int height);
    static void SetSafeArea(const Rect& area) { s_safeArea = area; }
    static void SetDpi(float dpi) { s_dpi = dpi; }

private:
    static int s_width;
    static int s_height;
    static Rect s_safeArea;
    static float s_dpi;
};

} // namespace engine
