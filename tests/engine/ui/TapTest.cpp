/*
 * Feeds scripted touches through engine frames and checks what buttons make of them: clicks,
 * denials, looks, and whether a point counts as over the UI. The touch helpers change the one
 * scripted finger and then run a frame, so a press and its release reach the UI in separate
 * frames, and checks after a helper see that frame's result. Clicks are counted by listeners that
 * MakeButton subscribes. Element boxes are given in reference units but touches in screen pixels,
 * and the default screen shows units at half size, so a 200-unit button is 100 pixels wide.
 */
#include "engine/input/Input.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/ui/UIFixture.h"

#include <gtest/gtest.h>

namespace {

// Two buttons side by side on the default screen, each counting its clicks.
class TapTest : public UIFixture {
protected:
    // Members are initialised in the order they are declared, so the UI system is installed before
    // the scripted source is added to the input.
    TapTest()
        : ui(UISystem::Install(engine)),
          finger(Input::Find(engine)->EmplaceSource<ScriptedTouchSource>(engine)) {
        // The canvas must come first, because MakeButton dereferences it. In pixels, A spans x 0
        // to 100 and B spans x 200 to 300, both from y 0 to 100.
        canvas = &MakeCanvas();
        a = MakeButton("A", Box(0, 0, 200, 200), clicksA);
        b = MakeButton("B", Box(400, 0, 200, 200), clicksB);
    }

    Button* MakeButton(const std::string& name, UIRectDef rect, int& clicks) {
        SceneObject& o = Element(name, *canvas, rect, [](SceneObject& o) {
            o.AddComponent<Image>();
            o.AddComponent<Button>();
        });
        Button* button = o.GetComponent<Button>();
        // The listener keeps a reference to the caller's counter, so that counter must live as
        // long as clicks can still arrive.
        button->OnClick().Subscribe([&clicks] { ++clicks; }).AddTo(o);
        return button;
    }
    void Press(Vec3 at) {
        finger.Press(at.x, at.y);
        Step();
    }
    void MoveTo(Vec3 at) {
        finger.MoveTo(at.x, at.y);
        Step();
    }
    void Release() {
        finger.Release();
        Step();
    }
    void Tap(Vec3 at) {
        Press(at);
        Release();
    }

    UISystem& ui;
    ScriptedTouchSource& finger;
    SceneObject* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0, clicksB = 0;
};

TEST_F(TapTest, ClicksOnReleaseOverTheButtonThePressBeganOn) {
    Press(UI::TapPoint(*a));
    EXPECT_EQ(0, clicksA);
    EXPECT_EQ(ButtonLook::Pressed, a->Look());
    MoveTo(UI::TapPoint(*a) + Vec3{20, 20, 0}); // still on it
    Release();
    EXPECT_EQ(1, clicksA);
    EXPECT_EQ(ButtonLook::Normal, a->Look());
    EXPECT_EQ(0, clicksB);
}

// A cover (a full-screen ad) over the canvases: what it covers takes no press, no lift and no
// pointer-over test; where it does not reach, buttons work as before.
TEST_F(TapTest, ACoverTakesTheTapsOnItEvenOnesBegunBeforeItCameUp) {
    bool up = true;
    // The cover's test reads `up` by reference, so changing the variable raises or drops the cover
    // without another SetCover call. The 150-pixel limit falls in the gap between A and B.
    ui.SetCover([&](Vec2 at) { return up && at.x < 150; }); // covers A, not B
    Tap(UI::TapPoint(*a));
    EXPECT_EQ(clicksA, 0);
    EXPECT_TRUE(Input::Find(engine)->IsPointerOverUI(0))
        << "the play field under the cover takes nothing";
    Tap(UI::TapPoint(*b));
    EXPECT_EQ(clicksB, 1);

    up = false;
    Press(UI::TapPoint(*a));
    EXPECT_EQ(ButtonLook::Pressed, a->Look());
    up = true;
    // The finger has not moved; a frame alone must be enough for A to lose its pressed look.
    Step();
    EXPECT_EQ(ButtonLook::Normal, a->Look()) << "no press look under the cover";
    Release();
    EXPECT_EQ(clicksA, 0) << "the lift under the cover clicks nothing";
    up = false;
    // The swallowed lift must leave nothing behind: the next full tap clicks exactly once.
    Tap(UI::TapPoint(*a));
    EXPECT_EQ(clicksA, 1);
}

TEST_F(TapTest, PressAndReleaseOverDifferentPlacesClickNothing) {
    // Begun on A, ended on B.
    Press(UI::TapPoint(*a));
    MoveTo(UI::TapPoint(*b));
    EXPECT_EQ(ButtonLook::Normal, a->Look()); // not pressed-looking while off it
    Release();
    // Begun on empty screen, ended on A.
    Press({300, 800, 0});
    // Sliding onto A with the finger already down does not make A the button of this press.
    MoveTo(UI::TapPoint(*a));
    Release();
    // Begun on A, dragged off and back before the release still clicks.
    Press(UI::TapPoint(*a));
    MoveTo({300, 800, 0});
    MoveTo(UI::TapPoint(*a));
    Release();
    // One click from three gestures: only the last both began and ended on A.
    EXPECT_EQ(1, clicksA);
    EXPECT_EQ(0, clicksB);
}

TEST_F(TapTest, ATapOnADisabledButtonIsDeniedOnlyWhenItStaysDisabled) {
    int denied = 0;
    // Counts denials apart from clicks, so each gesture below can be seen to give one, the other
    // or neither.
    a->OnDenied().Subscribe([&denied] { ++denied; }).AddTo(a->GetObject());
    a->SetInteractable(false);
    Tap(UI::TapPoint(*a));
    EXPECT_EQ(1, denied);
    EXPECT_EQ(ButtonLook::Disabled, a->Look());
    Press(UI::TapPoint(*a));
    MoveTo(UI::TapPoint(*b)); // lifted elsewhere: no tap at all
    Release();
    Press(UI::TapPoint(*a));
    a->SetInteractable(true); // came on under the finger: neither denied nor clicked
    Release();
    EXPECT_EQ(1, denied);
    EXPECT_EQ(0, clicksA);
    EXPECT_EQ(0, clicksB);
    Tap(UI::TapPoint(*a));
    EXPECT_EQ(1, clicksA);
    EXPECT_EQ(1, denied);
}

TEST_F(TapTest, DisabledHiddenOrCanceledPressesClickNothing) {
    a->SetInteractable(false);
    Tap(UI::TapPoint(*a));
    EXPECT_EQ(ButtonLook::Disabled, a->Look());
    // A direct call obeys the disabled state too, so the rule does not depend on the touch path.
    a->Click();
    EXPECT_EQ(0, clicksA);

    a->SetInteractable(true);
    Press(UI::TapPoint(*a));
    // No frame runs between the two calls, so the change itself has to drop the press; comparing
    // the state once per frame would miss it and click.
    a->SetInteractable(false); // switched off mid-press
    a->SetInteractable(true);
    Release();
    EXPECT_EQ(0, clicksA);

    Press(UI::TapPoint(*a));
    // A cancel ends the touch without a lift, so there is no release to click on.
    finger.Cancel();
    Step();
    EXPECT_EQ(0, clicksA);

    // The point is taken while A is still shown and is reused below once A is inactive or
    // transparent.
    Vec3 atA = UI::TapPoint(*a);
    Press(atA);
    a->GetObject().SetActive(false);
    Release();
    a->GetObject().SetActive(true);
    // A is active again but has zero opacity, which also keeps it from being hit.
    a->GetObject().AddComponent<CanvasGroup>(0);
    Tap(atA);
    EXPECT_EQ(0, clicksA);
}

TEST_F(TapTest, LabelsLetTapsThroughCoveringPanelsDoNot) {
    // The label fills A completely, yet a Text is no raycast target by default, so the tap reaches
    // the button under it.
    Element("ALabel", a->GetObject(), UIRectDef::Fill(),
            [](SceneObject& o) { o.AddComponent<Text>(TextDef{.text = "Go"}); });
    Tap(UI::TapPoint(*a));
    EXPECT_EQ(1, clicksA);

    // In pixels this spans x 175 to 325, over all of B and clear of A. It has no button of its own
    // but still takes the tap.
    Element("Cover", *canvas, Box(350, 0, 300, 300),
            [](SceneObject& o) { o.AddComponent<Image>(ImageDef{.raycastTarget = true}); });
    Tap(UI::TapPoint(*b));
    EXPECT_EQ(0, clicksB);
}

TEST_F(TapTest, OneTapClicksOnceWhateverTheListenersDo) {
    int extra = 0;
    (void)a->OnClick().Subscribe([&] {
        // Spawning here changes the scene while the click is still being delivered.
        a->GetObject().GetScene().Spawn("Spawned");
        ++extra;
    });
    Tap(UI::TapPoint(*a));
    // Idle frames give a repeated click the chance to show up.
    Step(3);
    EXPECT_EQ(1, clicksA);
    EXPECT_EQ(1, extra);
}

// Places on the screen and whether a touch there is over the UI.
// A button is hit where it is drawn: a long bar turned upright takes taps above and below its
// upright self and none beside it; scaled up, it takes taps on all it covers.
TEST_F(TapTest, ATurnedOrScaledButtonIsHitWhereItIsDrawn) {
    int clicks = 0;
    // 300 x 40 units, 150 x 20 pixels centred at (270, 480).
    Button* bar = MakeButton("Bar", {.sizeDelta = {300, 40}}, clicks);
    Transform& t = bar->GetTransform();
    // Both points are 60 pixels from the centre. The upright bar reaches 75 pixels sideways and 10
    // up, so it covers `beside` but not `above`; a quarter turn swaps the two.
    const Vec3 above{270, 540, 0}, beside{330, 480, 0}, centre{270, 480, 0};
    struct Case {
        const char* name;
        Vec3 euler, scale;
        Vec3 at;
        bool hits;
    };
    // At 45 degrees, an offset of (40, 40) lies about 57 pixels along the bar and 0 across it, a
    // hit; (40, -40) is 57 across, a miss. At four times the height the bar reaches 40 pixels up,
    // which takes in the point at 35.
    const Case cases[] = {
        {"upright, beside the centre", {}, {1, 1, 1}, beside, true},
        {"upright, above", {}, {1, 1, 1}, above, false},
        {"turned upright, above", {0, 0, 90}, {1, 1, 1}, above, true},
        {"turned upright, beside", {0, 0, 90}, {1, 1, 1}, beside, false},
        {"turned 45 degrees, on its diagonal", {0, 0, 45}, {1, 1, 1}, {310, 520, 0}, true},
        {"turned 45 degrees, off it", {0, 0, 45}, {1, 1, 1}, {310, 440, 0}, false},
        {"four times as tall, above", {}, {1, 4, 1}, {270, 515, 0}, true},
        {"squeezed flat", {0, 0, 30}, {0, 1, 1}, centre, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.SetLocalEulerAngles(c.euler);
        t.SetLocalScale(c.scale);
        // The count runs on through the cases, so each compares with its own start.
        const int before = clicks;
        Tap(c.at);
        EXPECT_EQ(c.hits ? before + 1 : before, clicks);
        EXPECT_EQ(c.hits, UI::IsPointerOverUI(scene(), {c.at.x, c.at.y}));
    }
}

TEST_F(TapTest, PointerOverUIOnlyOverVisibleRaycastTargets) {
    Element("Panel", *canvas, Box(0, 1000, 200, 200),
            [](SceneObject& o) { o.AddComponent<Image>(ImageDef{.raycastTarget = true}); });
    Element("Label", *canvas, Box(400, 1000, 200, 200),
            [](SceneObject& o) { o.AddComponent<Text>(TextDef{.text = "3.00 m"}); });
    Element("Faded", *canvas, Box(0, 1400, 200, 200), [](SceneObject& o) {
        o.AddComponent<CanvasGroup>(0);
        o.AddComponent<Image>(ImageDef{.raycastTarget = true});
    });
    Element("Off", *canvas, Box(400, 1400, 200, 200), [](SceneObject& o) {
        o.AddComponent<Image>(ImageDef{.raycastTarget = true});
    }).SetActive(false);
    // A plain Image does not count as UI by itself, while button A, with an equally plain Image
    // plus a Button, does.
    Element("Decor", *canvas, Box(800, 1400, 200, 200),
            [](SceneObject& o) { o.AddComponent<Image>(); });

    // Points are in pixels, half the units above: the panel at 1000 units up spans y 500 to 600,
    // so (50, 550) is its middle.
    struct Case {
        const char* where;
        Vec3 at;
        bool over;
    } cases[] = {
        {"button", {50, 50, 0}, true},
        {"raycast panel", {50, 550, 0}, true},
        {"label", {250, 550, 0}, false},
        {"faded panel", {50, 750, 0}, false},
        {"inactive panel", {250, 750, 0}, false},
        {"decoration", {450, 750, 0}, false},
        {"empty screen", {300, 300, 0}, false},
    };
    for (const Case& c : cases) {
        finger.Press(c.at.x, c.at.y);
        Step();
        EXPECT_EQ(c.over, Input::Find(engine)->IsPointerOverUI(0)) << c.where;
        finger.Release();
        Step();
    }
}

} // namespace
