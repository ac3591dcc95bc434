// Finds the point of a track nearest to a given point, and how far along the whole track it lies.
#pragma once

#include "engine/spline/TrackSpline.h"

namespace helpers {

class Spline3DFunctions {
public:
    /// The nearest sample over every curve (on a tie the earlier curve wins); distanceInSpline is
    /// its arc length from the track's start. A track without curves gives 0 and an all-zero sample.
    static engine::SplineSample GetProjectionSample(const engine::TrackSpline& spline,
                                                    const engine::Vector3& pointToProject,
                                                    float& distanceInSpline);
};

} // namespace helpers
