// Window positions to engine screen pixels (the y flip, high-density displays) and the finger
// numbers given to touch-screen fingers.
#include "engine/render/backend/WindowInput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PointCase {
    float x, y;
    PixelSize window, drawable;
    Vec3 expected;
};

TEST(WindowInput, WindowPointsFlipToBottomLeftPixelsOnTheScreen) {
    // The screen's far edges are just inside it: a script of what the game saw must replay.
    const float right = std::nextafter(540.0f, 0.0f), top = std::nextafter(960.0f, 0.0f);
    const PointCase cases[] = {
        {0, 0, {540, 960}, {540, 960}, {0, top, 0}},          // top-left corner
        {540, 960, {540, 960}, {540, 960}, {right, 0, 0}},    // bottom-right corner
        {100, 200, {540, 960}, {540, 960}, {100, 760, 0}},    // anywhere
        {100, 200, {540, 960}, {1080, 1920}, {200, 1520, 0}}, // twice as many pixels as points
        {-30, -40, {540, 960}, {540, 960}, {0, top, 0}},      // dragged off above and left
        {600, 1000, {540, 960}, {540, 960}, {right, 0, 0}},   // off below and right
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(WindowPointToScreen(c.x, c.y, c.window, c.drawable), c.expected)
            << c.x << "," << c.y;
    EXPECT_EQ(NormalisedToScreen(0.25f, 0.25f, {540, 960}), (Vec3{135, 720, 0}));
    EXPECT_EQ(NormalisedToScreen(1, 0, {540, 960}), (Vec3{right, top, 0}));
}

// A landscape window centres the portrait play area; touches count from its corner, and the
// filled sides press its nearest edge.
TEST(WindowInput, ALandscapeWindowCentresTheNineBySixteenPlayArea) {
    EXPECT_EQ(PlayArea({540, 960}), (PixelRect{0, 0, 540, 960}));
    EXPECT_EQ(PlayArea({540, 1200}), (PixelRect{0, 0, 540, 1200})) << "taller keeps all";
    EXPECT_EQ(PlayArea({1280, 800}), (PixelRect{415, 0, 450, 800}));
    EXPECT_EQ(PlayArea({1920, 1080}), (PixelRect{656, 0, 608, 1080}));
    EXPECT_EQ(PlayArea({800, 1}), (PixelRect{399, 0, 1, 1}));
    EXPECT_EQ(PlayArea({0, 0}), (PixelRect{0, 0, 0, 0}));

    const float right = std::nextafter(450.0f, 0.0f);
    const PointCase cases[] = {
        {515, 200, {1280, 800}, {1280, 800}, {100, 600, 0}},   // inside the area
        {100, 200, {1280, 800}, {1280, 800}, {0, 600, 0}},     // on the left fill
        {1200, 800, {1280, 800}, {1280, 800}, {right, 0, 0}},  // the right fill's bottom
        {515, 200, {1280, 800}, {2560, 1600}, {200, 1200, 0}}, // high density
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(WindowPointToScreen(c.x, c.y, c.window, c.drawable), c.expected)
            << c.x << "," << c.y;
    EXPECT_EQ(NormalisedToScreen(0.5f, 0.5f, {1280, 800}), (Vec3{225, 400, 0}));
}

TEST(WindowInput, FingersGetSmallNumbersAfterTheMouseAndFreeThemOnLift) {
    FingerIds ids;
    EXPECT_EQ(ids.Press(9001), 1);
    EXPECT_EQ(ids.Press(42), 2);
    EXPECT_EQ(ids.Press(9001), 1); // already down
    EXPECT_EQ(ids.Find(42), 2);
    EXPECT_EQ(ids.Lift(9001), 1);
    EXPECT_EQ(ids.Find(9001), -1);
    EXPECT_EQ(ids.Lift(9001), -1);
    EXPECT_EQ(ids.Press(7), 1); // the freed number
    EXPECT_EQ(ids.Press(8), 3);
}

} // namespace
