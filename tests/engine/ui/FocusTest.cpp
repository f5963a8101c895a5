// The focus over the canvas: which buttons it can reach, where the D-pad takes it, and how it
// follows the screen from one frame to the next.
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIFocus.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UIFixture.h"

#include <gtest/gtest.h>

namespace {

// A 3 x 2 grid of buttons, 200 units square, 100 apart, on the default 540 x 960 screen.
class FocusTest : public UIFixture {
protected:
    FocusTest() {
        UISystem::Install(engine);
        canvas = &MakeCanvas();
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                buttons.push_back(&Element("B" + std::to_string(row * 3 + col), *canvas,
                                           Box(100 + col * 300.0f, 300 + row * 300.0f, 200, 200),
                                           [](SceneObject& o) {
                                               o.AddComponent<Image>();
                                               o.AddComponent<Button>();
                                           }));
        Step();
    }
    // The focused button's number, -1 for none.
    int Focused() const {
        std::optional<Rect> f = focus.Focused();
        if (!f) return -1;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (UI::ScreenRect(*buttons[i]) == *f) return static_cast<int>(i);
        return -2;
    }

    SceneObject* canvas = nullptr;
    std::vector<SceneObject*> buttons;
    UIFocus focus;
};

TEST_F(FocusTest, StartsTopLeftAndTheDPadStepsToTheNearestThatWay) {
    focus.Refresh(engine.GetScene());
    ASSERT_EQ(focus.Targets().size(), 6u);
    EXPECT_EQ(Focused(), 3) << "the top row's first";
    struct Case {
        FocusMove move;
        int expected;
    };
    const Case steps[] = {
        {FocusMove::Up, 3},    // nothing above: stays
        {FocusMove::Right, 4}, //
        {FocusMove::Right, 5}, //
        {FocusMove::Right, 5}, // the edge
        {FocusMove::Down, 2},  // straight below
        {FocusMove::Left, 1},  //
        {FocusMove::Up, 4},    //
    };
    for (const Case& c : steps) {
        focus.Move(c.move);
        EXPECT_EQ(Focused(), c.expected) << static_cast<int>(c.move);
    }
}

TEST_F(FocusTest, HiddenButtonsDropOutAndTheFocusFollowsTheNearest) {
    focus.Refresh(engine.GetScene());
    focus.Move(FocusMove::Right); // 4
    buttons[4]->SetActive(false);
    buttons[0]->SetActive(false);
    focus.Refresh(engine.GetScene());
    EXPECT_EQ(focus.Targets().size(), 4u);
    EXPECT_EQ(Focused(), 1) << "the nearest to where it was (1, 3 and 5 tie: the first drawn)";
    // A control covering a button's middle (5's) takes it out of reach.
    Element("Cover", *canvas, Box(750, 650, 100, 100),
            [](SceneObject& o) { o.AddComponent<Image>(ImageDef{.raycastTarget = true}); });
    Step();
    focus.Refresh(engine.GetScene());
    EXPECT_EQ(focus.Targets().size(), 3u);
    for (SceneObject* b : buttons) b->SetActive(false);
    focus.Refresh(engine.GetScene());
    EXPECT_EQ(Focused(), -1);
    focus.Move(FocusMove::Down); // nothing to move
}

TEST_F(FocusTest, AModalHookReplacesTheCanvasTargets) {
    std::optional<std::vector<Rect>> modal = std::vector<Rect>{};
    focus.SetModal([&] { return modal; });
    focus.Refresh(engine.GetScene());
    EXPECT_TRUE(focus.Modal());
    EXPECT_FALSE(focus.Focused()) << "an ad not yet closable: nothing to press";
    modal = std::vector<Rect>{{400, 800, 100, 100}};
    focus.Refresh(engine.GetScene());
    EXPECT_EQ(focus.Focused(), (Rect{400, 800, 100, 100}));
    modal.reset();
    focus.Refresh(engine.GetScene());
    EXPECT_FALSE(focus.Modal());
    EXPECT_EQ(focus.Targets().size(), 6u);
}

} // namespace
