/*
 * Projects the point onto each curve separately, keeps the nearest result by squared distance, and
 * converts its distance within that curve into one along the whole track.
 */
#include "helpers/Spline3DFunctions.h"

#include <limits>

namespace helpers {

engine::SplineSample Spline3DFunctions::GetProjectionSample(const engine::TrackSpline& spline,
                                                            const engine::Vector3& pointToProject,
                                                            float& distanceInSpline) {
    engine::SplineSample best;
    float bestSqr = std::numeric_limits<float>::max();
    int bestIndex = -1;
    const auto& curves = spline.Curves();
    for (size_t i = 0; i < curves.size(); ++i) {
        const engine::SplineSample s = curves[i].GetProjectionSample(pointToProject);
        const engine::Vector3 diff = s.location - pointToProject;
        const float sqr = glm::dot(diff, diff);
        if (i == 0 || sqr < bestSqr) {
            best = s;
            bestSqr = sqr;
            bestIndex = static_cast<int>(i);
        }
    }
    distanceInSpline = best.distanceInCurve;
    // Adds the curves before the winner: with lengths 10 and 20, a hit 5 into the third curve
    // gives 5 + 10 + 20 = 35.
    for (int i = 0; i < bestIndex; ++i) {
        distanceInSpline += curves[static_cast<size_t>(i)].Length();
    }
    return best;
}

} // namespace helpers
