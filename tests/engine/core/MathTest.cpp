#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

TEST(Math, EulerRoundTrip) {
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 315, 0}, Vec3{350, 90, 5}, Vec3{0, 0, 0}}) {
        Vec3 back = Quat::Euler(e).EulerAngles();
        EXPECT_NEAR(Angle(Quat::Euler(back), Quat::Euler(e)), 0, 1e-2);
    }
    EXPECT_NEAR(Quat::Euler({0, -45, 0}).EulerAngles().y, 315, 1e-3);
}

// Either end gives the end itself (the far one taken the short way round), and half way is
// half the angle, on the trigonometric path, the nearly-equal path and across the sign flip.
TEST(Math, SlerpEndsAreTheEndsAndHalfWayHalvesTheAngle) {
    const Quat a = Quat::Euler({-160, 0, 0});
    const Quat flipped = Quat::Euler({20, 0, 0}); // its shorter way is the negated quaternion
    const Quat b = Quat{-flipped.x, -flipped.y, -flipped.z, -flipped.w};
    struct Case {
        Quat from, to;
        Quat toTheShortWay;
    };
    for (const Case& c : {Case{a, Quat::Euler({-110, 0, 0}), Quat::Euler({-110, 0, 0})},
                          Case{a, Quat::Euler({-159.5f, 0, 0}), Quat::Euler({-159.5f, 0, 0})},
                          Case{a, b, flipped}}) {
        const Quat end = c.toTheShortWay;
        EXPECT_NEAR(Slerp(c.from, c.to, 0).x, c.from.x, 1e-6);
        EXPECT_NEAR(Slerp(c.from, c.to, 0).w, c.from.w, 1e-6);
        EXPECT_NEAR(Slerp(c.from, c.to, 1).x, end.x, 1e-6);
        EXPECT_NEAR(Slerp(c.from, c.to, 1).w, end.w, 1e-6);
        const Quat half = Slerp(c.from, c.to, 0.5f);
        EXPECT_NEAR(Angle(c.from, half), Angle(c.from, c.to) / 2, 1e-2);
        EXPECT_NEAR(Angle(half, c.to), Angle(c.from, c.to) / 2, 1e-2);
    }
    // Apart by more than the nearly-equal path takes, a held pose comes back unchanged.
    EXPECT_EQ(Slerp(a, Quat::Euler({-110, 0, 0}), 0), a);
    EXPECT_EQ(Slerp(Quat::Euler({-110, 0, 0}), a, 1), a);
}

// A keyframe pair's arc, worked out once, gives the very bits of the plain slerp: on the
// trigonometric path, the nearly-equal path, across the sign flip, at the ends and outside them.
TEST(Math, SlerpArcGivesThePlainSlerpsBits) {
    const Quat flipped = Quat::Euler({20, 0, 0});
    const std::pair<Quat, Quat> pairs[] = {
        {Quat::Euler({-160, 0, 0}), Quat::Euler({-110, 0, 0})},
        {Quat::Euler({-160, 0, 0}), Quat::Euler({-159.5f, 0, 0})},
        {Quat::Euler({-160, 0, 0}), Quat{-flipped.x, -flipped.y, -flipped.z, -flipped.w}},
        {Quat::Euler({10, 20, 30}), Quat::Euler({200, -40, 75})},
        {Quat::Identity(), Quat::Identity()},
    };
    for (const auto& [a, b] : pairs) {
        const SlerpArc arc(a, b);
        for (float t : {-0.5f, 0.0f, 1e-7f, 0.25f, 0.5f, 0.73f, 1.0f, 1.5f}) {
            const Quat plain = Slerp(a, b, t), kept = Slerp(arc, t);
            EXPECT_EQ(std::memcmp(&plain, &kept, sizeof(Quat)), 0) << "t " << t;
        }
    }
}
