// The one closeness check for vectors: EXPECT_THAT(actual, Vec3Near(expected, tolerance)) holds
// when each component is within the tolerance; a failure prints both vectors.
#pragma once

#include "engine/core/Math.h"

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>

inline void PrintTo(const Vec3& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

MATCHER_P2(Vec3NearMatcher, expected, tolerance, "") {
    *result_listener << "is " << ::testing::PrintToString(arg) << ", expected "
                     << ::testing::PrintToString(expected) << " within " << tolerance;
    return std::fabs(arg.x - expected.x) <= tolerance &&
           std::fabs(arg.y - expected.y) <= tolerance && std::fabs(arg.z - expected.z) <= tolerance;
}

inline auto Vec3Near(Vec3 expected, float tolerance = 1e-4f) {
    return Vec3NearMatcher(expected, tolerance);
}
