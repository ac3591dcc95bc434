// Vector2Extension: rotation of a 2D vector about the origin.
#include "helpers/Vector2Extension.h"

#include <cmath>

namespace helpers {

engine::Vector2 Vector2Extension::Rotate(const engine::Vector2& v, float degrees) {
    const float radians = degrees * engine::Mathf::kDeg2Rad;
    const float sin = std::sin(radians);
    const float cos = std::cos(radians);
    return {cos * v.x - sin * v.y, sin * v.x + cos * v.y};
}

} // namespace helpers
