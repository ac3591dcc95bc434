// Vector2Extension: rotation of a 2D vector about the origin.
#pragma once

#include "engine/core/Math.h"

namespace helpers {

class Vector2Extension {
public:
    Vector2Extension() = delete;

    /// Counter-clockwise by degrees: (cos·x − sin·y, sin·x + cos·y).
    static engine::Vector2 Rotate(const engine::Vector2& v, float degrees);
};

} // namespace helpers
