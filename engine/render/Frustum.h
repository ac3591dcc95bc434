// The six planes of a view-projection matrix, for culling bounds against a camera's or a light's
// view. Plain math, no GL.
#pragma once

#include "engine/core/Math.h"

namespace engine {

struct Frustum {
    Vector4 planes[6];

    static Frustum FromMatrix(const Matrix4x4& m) {
        auto row = [&](int i) {
            return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]);
        };
        Frustum f;
        f.planes[0] = row(3) + row(0);
        f.planes[1] = row(3) - row(0);
        f.planes[2] = row(3) + row(1);
        f.planes[3] = row(3) - row(1);
        f.planes[4] = row(3) + row(2);
        f.planes[5] = row(3) - row(2);
        return f;
    }
    /// False only when the box lies wholly outside one plane (a box near a corner may pass).
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            const Vector3 n(p);
            const float r = glm::dot(b.extents, glm::abs(n));
            if (glm::dot(n, b.center) + p.w + r < 0.f) {
                return false;
            }
        }
        return true;
    }
};

} // namespace engine
