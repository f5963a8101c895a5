/*
 * Checks that UI elements land on the right screen pixels and are seen at the right opacity. Sizes
 * are given in reference units on a canvas, which turns them into pixels by a scale taken from the
 * screen size. The tests build small element trees under a canvas, change a transform, a group or
 * the screen, and ask for the result straight away, with no frame stepped in between. Rects count
 * from the lower-left corner, with y going up.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "tests/engine/ui/UIFixture.h"

#include <gtest/gtest.h>

namespace {

// The presence check comes first because the lines below dereference the optional. A failed ASSERT
// leaves only this helper, so the calling test goes on to its next expectation.
void ExpectRect(const Rect& expected, const std::optional<Rect>& actual) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(expected.x, actual->x, 1e-3f);
    EXPECT_NEAR(expected.y, actual->y, 1e-3f);
    EXPECT_NEAR(expected.width, actual->width, 1e-3f);
    EXPECT_NEAR(expected.height, actual->height, 1e-3f);
}

// The expected factors follow from a 1080 x 1920 reference: width ratio to the power (1 - match)
// times height ratio to the power match. For 1080 x 2400 the ratios are 1 and 1.25, so a match of
// 0.5 gives the square root of 1.25, 1.118.
struct ScaleCase {
    int width, height;
    float match;
    float expected;
};

TEST(CanvasScale, FollowsWidthHeightOrTheirGeometricMean) {
    const ScaleCase cases[] = {
        {540, 960, 0, 0.5f},      {540, 960, 1, 0.5f},      {540, 960, 0.5f, 0.5f},
        {1080, 2400, 0, 1},       {1080, 2400, 1, 1.25f},   {1080, 2400, 0.5f, 1.118034f},
        {1920, 1080, 0, 1.7778f}, {1920, 1080, 1, 0.5625f}, {1920, 1080, 0.5f, 1},
    };
    for (const ScaleCase& c : cases) {
        Canvas canvas({.matchWidthOrHeight = c.match});
        // The tolerance has to absorb the rounded table values: 1920 / 1080 is 1.77777..., written
        // as 1.7778.
        EXPECT_NEAR(c.expected, canvas.ScaleFactorFor(c.width, c.height), 1e-4f)
            << c.width << "x" << c.height << " match " << c.match;
    }
}

// Each rect is given in reference units and checked on the default 540 x 960 screen (0.5 pixels
// per unit) and on a taller 1080 x 2400 one matched by width (1 pixel per unit).
struct LayoutCase {
    const char* name;
    UIRectDef def;
    Rect small, tall;
};

class LayoutTest : public UIFixture {};

// An anchored edge is worked out in units, then scaled. The top strip hangs 30 below the top and
// is 120 high, so its bottom is at 1920 - 150 = 1770 units, 885 pixels on the small screen, and at
// 2400 - 150 = 2250 on the tall one. Where the anchors are apart, sizeDelta adds to the stretched
// size: -40 turns 1080 into 1040, a margin of 20 on each side.
TEST_F(LayoutTest, AnchorsPivotAndSizeOnTwoScreens) {
    const LayoutCase cases[] = {
        {"centred", {.sizeDelta = {200, 100}}, {220, 455, 100, 50}, {440, 1150, 200, 100}},
        {"lower-left corner",
         {.anchorMin = {0, 0},
          .anchorMax = {0, 0},
          .pivot = {0, 0},
          .anchoredPosition = {10, 20},
          .sizeDelta = {100, 50}},
         {5, 10, 50, 25},
         {10, 20, 100, 50}},
        {"upper-right corner",
         {.anchorMin = {1, 1},
          .anchorMax = {1, 1},
          .pivot = {1, 1},
          .anchoredPosition = {-10, -20},
          .sizeDelta = {100, 50}},
         {485, 925, 50, 25},
         {970, 2330, 100, 50}},
        {"stretched with margins",
         {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {-40, -40}},
         {10, 10, 520, 940},
         {20, 20, 1040, 2360}},
        {"top strip",
         {.anchorMin = {0, 1},
          .anchorMax = {1, 1},
          .pivot = {0.5f, 1},
          .anchoredPosition = {0, -30},
          .sizeDelta = {0, 120}},
         {0, 885, 540, 60},
         {0, 2250, 1080, 120}},
    };
    // Matching by width keeps the canvas 1080 units wide on both screens; any other match would
    // scale the tall one by more than 1.
    SceneObject& canvas = MakeCanvas({.matchWidthOrHeight = 0});
    for (const LayoutCase& c : cases) {
        SceneObject& e = Element(c.name, canvas, c.def);
        engine.GetScreen().SetSize(540, 960);
        SCOPED_TRACE(std::string(c.name) + " on 540x960");
        ExpectRect(c.small, UI::ScreenRect(e));
        // The same element is measured again after the resize, so its rect must follow the current
        // screen. Both traces are still in scope here, so a failure on the tall screen prints the
        // two of them.
        engine.GetScreen().SetSize(1080, 2400);
        SCOPED_TRACE(std::string(c.name) + " on 1080x2400");
        ExpectRect(c.tall, UI::ScreenRect(e));
    }
}

TEST_F(LayoutTest, ScaleShrinksTowardThePivotAndCarriesChildren) {
    SceneObject& canvas = MakeCanvas();
    // A bar 400 x 40 whose left edge is the pivot, 200 units left of the screen centre.
    SceneObject& bar = Element(
        "Bar", canvas, {.pivot = {0, 0.5f}, .anchoredPosition = {-200, 0}, .sizeDelta = {400, 40}});
    SceneObject& cap = Element(
        "Cap", bar,
        {.anchorMin = {1, 0}, .anchorMax = {1, 1}, .pivot = {1, 0.5f}, .sizeDelta = {20, 0}});
    ExpectRect({170, 470, 200, 20}, UI::ScreenRect(bar));
    // The cap is pinned to the bar's right end at 370 pixels and is 10 wide, hence 360.
    ExpectRect({360, 470, 10, 20}, UI::ScreenRect(cap));

    bar.GetTransform().SetLocalScale({0.5f, 1, 1});
    ExpectRect({170, 470, 100, 20}, UI::ScreenRect(bar));
    ExpectRect({265, 470, 5, 20}, UI::ScreenRect(cap)); // squeezed with its parent

    // A zero scale still yields a rect, of no width and with its left edge on the pivot, rather
    // than none.
    bar.GetTransform().SetLocalScale({0, 1, 1});
    ExpectRect({170, 470, 0, 20}, UI::ScreenRect(bar));
}

// A 200 x 100 unit bar (100 x 50 pixels) centred at (270, 480), turned or scaled about its
// pivot; its child fills it and goes with it.
struct TurnCase {
    const char* name;
    Vec2 pivot;
    Vec3 euler, scale;
    Rect bar;
};

// For the lower-left case the pivot lies at (220, 455) pixels. The bar's 100 to the right become
// 100 up and its 50 up become 50 to the left, which gives x from 170 to 220 and y from 455 to 555.
TEST_F(LayoutTest, RotationAndScaleTurnTheElementAndItsChildrenAboutThePivot) {
    const TurnCase cases[] = {
        {"upright", {0.5f, 0.5f}, {}, {1, 1, 1}, {220, 455, 100, 50}},
        {"a quarter turn about the centre",
         {0.5f, 0.5f},
         {0, 0, 90},
         {1, 1, 1},
         {245, 430, 50, 100}},
        // Counter-clockwise about the lower-left corner: the bar stands up left of it.
        {"a quarter turn about the lower-left corner",
         {0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {170, 455, 50, 100}},
        {"tipped back 60 degrees: half its height, seen straight on",
         {0.5f, 0.5f},
         {60, 0, 0},
         {1, 1, 1},
         {220, 467.5f, 100, 25}},
        {"doubled about the top edge", {0.5f, 1}, {}, {2, 2, 1}, {170, 405, 200, 100}},
    };
    SceneObject& canvas = MakeCanvas();
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The anchored position puts the bar's centre at the screen's whatever the pivot.
        SceneObject& bar =
            Element(c.name, canvas,
                    {.pivot = c.pivot,
                     .anchoredPosition = {(c.pivot.x - 0.5f) * 200, (c.pivot.y - 0.5f) * 100},
                     .sizeDelta = {200, 100}});
        SceneObject& child = Element("Child", bar, UIRectDef::Fill());
        bar.GetTransform().SetLocalEulerAngles(c.euler);
        bar.GetTransform().SetLocalScale(c.scale);
        ExpectRect(c.bar, UI::ScreenRect(bar));
        ExpectRect(c.bar, UI::ScreenRect(child));
        // The tap point is the middle of the transformed rect, not the pivot: doubled about the
        // top edge, the bar is tapped at y 455 while its pivot stays at 505.
        EXPECT_NEAR(c.bar.Center().x, UI::TapPoint(child).x, 1e-3f);
        EXPECT_NEAR(c.bar.Center().y, UI::TapPoint(child).y, 1e-3f);
    }
}

TEST_F(LayoutTest, ObjectsWithoutARectFillTheirParentAndOffCanvasHasNone) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& panel = Element("Panel", canvas, Box(100, 200, 300, 400));
    // With no rect of its own the group takes the panel's, so the inner box is offset from the
    // panel's corner: 50 + 5 and 100 + 5 pixels.
    SceneObject& group = Spawn("Group", {}, &panel.GetTransform());
    SceneObject& inner = Element("Inner", group, Box(10, 10, 20, 20));
    ExpectRect({50, 100, 150, 200}, UI::ScreenRect(group));
    ExpectRect({55, 105, 10, 10}, UI::ScreenRect(inner));
    EXPECT_FLOAT_EQ(55 + 5, UI::TapPoint(inner).x);
    EXPECT_FLOAT_EQ(105 + 5, UI::TapPoint(inner).y);

    // Having a UIRect is not enough: with no canvas above it there is no scale or screen area to
    // place it in.
    SceneObject& loose = Spawn("Loose", [](SceneObject& o) { o.AddComponent<UIRect>(); });
    EXPECT_FALSE(UI::ScreenRect(loose).has_value());
    EXPECT_EQ(nullptr, UI::CanvasOf(loose));
}

TEST_F(LayoutTest, OpacityIsTheProductOfTheGroupsAbove) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& outer = Element("Outer", canvas, Box(0, 0, 100, 100),
                                 [](SceneObject& o) { o.AddComponent<CanvasGroup>(0.5f); });
    SceneObject& plain = Element("Plain", outer, Box(0, 0, 10, 10));
    SceneObject& inner = Element("Inner", plain, Box(0, 0, 10, 10),
                                 [](SceneObject& o) { o.AddComponent<CanvasGroup>(0.4f); });
    // An element without a group passes on what is above it, so this one has 0.5 and the inner one
    // 0.5 x 0.4 = 0.2.
    EXPECT_FLOAT_EQ(0.5f, UI::EffectiveAlpha(plain));
    EXPECT_FLOAT_EQ(0.2f, UI::EffectiveAlpha(inner));
    EXPECT_TRUE(UI::IsVisible(inner));

    outer.GetComponent<CanvasGroup>()->SetAlpha(-3); // clamped: the whole subtree fades out
    EXPECT_FLOAT_EQ(0, UI::EffectiveAlpha(inner));
    EXPECT_FALSE(UI::IsVisible(inner));
    // Clamped to 1 from above, so the inner group's own 0.4 is left, not 2.8.
    outer.GetComponent<CanvasGroup>()->SetAlpha(7);
    EXPECT_FLOAT_EQ(0.4f, UI::EffectiveAlpha(inner));
    // Opacity alone doesn't decide visibility: an inactive ancestor hides the inner element
    // although its groups still multiply to 0.4.
    plain.SetActive(false);
    EXPECT_FALSE(UI::IsVisible(inner));
}

} // namespace
