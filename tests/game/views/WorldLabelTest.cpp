// Labels over the world and the pop-in: a label stands where the camera sees its target, scales
// with the distance when it spans a world width, and hides behind the camera or without a
// target; a pop grows past its size and settles at it, faded in, in real time.
#include "game/views/WorldLabel.h"
#include "game/views/UIPop.h"

#include "engine/core/Camera.h"
#include "engine/core/Time.h"
#include "engine/ui/UIRect.h"
#include "tests/support/SceneTest.h"

namespace {
class WorldLabelTest : public SceneTest {
protected:
    // The canvas is spawned first because the label's recipe takes its Canvas component. The label
    // sits under the canvas with its group at alpha 0, while the target stands outside it, in the
    // world.
    WorldLabelTest() {
        Spawn("Camera", [](SceneObject& o) { o.AddComponent<Camera>(); });
        SceneObject& canvas = Spawn("Canvas", [](SceneObject& o) { o.AddComponent<Canvas>(); });
        SceneObject& o = Spawn(
            "Label",
            [&](SceneObject& l) {
                l.AddComponent<UIRect>(UIRectDef{.sizeDelta = {400, 100}});
                label = l.AddComponent<WorldLabel>();
                label->_canvas = canvas.GetComponent<Canvas>();
                label->_group = l.AddComponent<CanvasGroup>(0.0f);
                label->_text = l.AddComponent<Text>();
            },
            &canvas.GetTransform());
        (void)o;
        target = &Spawn("Target");
    }
    Vec2 At() const { return label->GetComponent<UIRect>()->Def().anchoredPosition; }

    Ref<WorldLabel> label;
    SceneObject* target = nullptr;
};
} // namespace

TEST_F(WorldLabelTest, ItStandsWhereTheCameraSeesItsTarget) {
    Step();
    EXPECT_FALSE(label->Shown()) << "no target yet";
    target->GetTransform().SetPosition({0, 0, 20});
    label->Follow(*target, {0, 2, 0}, "50 m");
    EXPECT_EQ(label->_text->GetText(), "50 m");
    // No frame has run since Follow, so the text, the place and the opacity must all be set by
    // that call itself.
    EXPECT_TRUE(label->Shown());
    EXPECT_FLOAT_EQ(label->_group->Alpha(), 1);
    const Camera& camera = *Camera::Main(scene());
    const Vec3 screen = camera.WorldToScreenPoint({0, 2, 20});
    // The camera answers in pixels and the anchored position is in canvas units, so the scale
    // factor converts one to the other.
    const float unitsToPixels = label->_canvas->ScaleFactor();
    EXPECT_NEAR(At().x, screen.x / unitsToPixels, 0.01f);
    EXPECT_NEAR(At().y, screen.y / unitsToPixels, 0.01f);

    target->GetTransform().SetPosition({0, 0, -5});
    Step();
    EXPECT_FALSE(label->Shown()) << "behind the camera";
    EXPECT_FLOAT_EQ(label->_group->Alpha(), 0);
    target->GetTransform().SetPosition({0, 0, 20});
    Step();
    EXPECT_TRUE(label->Shown());
    // The fixture's plain pointer must not be used after this; the label has to notice the loss by
    // itself.
    scene().Destroy(*target);
    Step(2);
    EXPECT_FALSE(label->Shown()) << "its target gone";
}

TEST_F(WorldLabelTest, WithAWorldWidthItShrinksWithTheDistance) {
    label->_worldWidth = 10;
    // The limits are opened wide so that clamping cannot mask the change in size.
    label->_minScale = 0.01f;
    label->_maxScale = 100;
    target->GetTransform().SetPosition({0, 0, 20});
    label->Follow(*target, {}, "");
    const float near = label->GetTransform().LocalScale().x;
    target->GetTransform().SetPosition({0, 0, 40});
    Step();
    // Twice the distance, from 20 to 40, gives half the scale. The tolerance is one percent of the
    // first scale, so it holds whatever that scale is.
    EXPECT_NEAR(label->GetTransform().LocalScale().x, near / 2, near * 0.01f);
}

TEST_F(WorldLabelTest, APopGrowsPastItsSizeAndSettlesFadedIn) {
    // The first argument is the progress from 0 to 1 and the second the scale it starts from.
    EXPECT_FLOAT_EQ(UIPop::ScaleAt(0, 0.6f), 0.6f);
    EXPECT_FLOAT_EQ(UIPop::ScaleAt(1, 0.6f), 1);
    EXPECT_GT(UIPop::ScaleAt(0.7f, 0.6f), 1) << "it overshoots";
    UIPop* pop = nullptr;
    CanvasGroup* group = nullptr;
    Spawn("Pop", [&](SceneObject& o) {
        group = &o.AddComponent<CanvasGroup>();
        pop = &o.AddComponent<UIPop>();
        pop->_group = group;
    });
    Step();
    engine.GetTime().SetTimeScale(0.1f); // real time: slow motion does not slow it
    pop->Play();
    EXPECT_FLOAT_EQ(pop->GetTransform().LocalScale().x, 0.6f);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    // The cast drops a part frame, and the extra frame makes up for it: 0.33 s would give 19 + 1 =
    // 20 frames. On the game clock only a tenth of the pop would have passed by then.
    Step(static_cast<int>(pop->_seconds * 60) + 1);
    EXPECT_FALSE(pop->Playing());
    EXPECT_FLOAT_EQ(pop->GetTransform().LocalScale().x, 1);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}
