#include "engine/core/Math.h"

#include <gtest/gtest.h>

TEST(Math, EulerRoundTrip) {
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 315, 0}, Vec3{350, 90, 5}, Vec3{0, 0, 0}}) {
        Vec3 back = Quat::Euler(e).EulerAngles();
        EXPECT_NEAR(Angle(Quat::Euler(back), Quat::Euler(e)), 0, 1e-2);
    }
    EXPECT_NEAR(Quat::Euler({0, -45, 0}).EulerAngles().y, 315, 1e-3);
}
