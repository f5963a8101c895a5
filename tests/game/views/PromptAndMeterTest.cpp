// The start prompt's fades, the progress bar's fill, clamping and scroll, and the fuel meter's
// real-time animations.
#include "tests/support/SceneTest.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "game/views/AnimatedProgressbar.h"
#include "game/views/FuelMeterPanel.h"
#include "game/views/NavToPlayView.h"

namespace {
// Frames of 1/60 s: 60 make a second of game time.
constexpr int SECOND = 60;

class PromptTest : public SceneTest {
protected:
    // The prompt is switched off after spawning, so Show has to switch the object on as well as
    // start the fade.
    PromptTest() {
        SceneObject& o = Spawn("Prompt", [&](SceneObject& p) {
            group = p.AddComponent<CanvasGroup>(0.0f);
            prompt = p.AddComponent<NavToPlayView>();
        });
        o.SetActive(false);
    }
    float Alpha() { return group->Alpha(); }
    bool Active() { return prompt->GetObject().ActiveSelf(); }

    Ref<CanvasGroup> group;
    Ref<NavToPlayView> prompt;
};

class BarTest : public SceneTest {
protected:
    // An inactive bar, so each test chooses when its creation step runs.
    AnimatedProgressbar& MakeBar(Rect uv, float initialFill = 0, float speed = 0) {
        SceneObject& o = Spawn("Bar", [&](SceneObject& b) {
            AnimatedProgressbar& bar = b.AddComponent<AnimatedProgressbar>();
            bar.m_barUI = b.AddComponent<RawImage>(RawImageDef{.uvRect = uv});
            bar.m_fillAmount = initialFill;
            bar.m_speed = speed;
        });
        o.SetActive(false);
        return *o.GetComponent<AnimatedProgressbar>();
    }
    static float ScaleX(AnimatedProgressbar& bar) { return bar.GetTransform().LocalScale().x; }
    static Rect UV(AnimatedProgressbar& bar) { return bar.m_barUI->UVRect(); }
};
} // namespace

TEST_F(PromptTest, FadesInOverOneSecondThenOutAndSwitchesOff) {
    prompt->Show();
    EXPECT_TRUE(Active());
    EXPECT_EQ(Alpha(), 0.0f);
    Step(SECOND / 2);
    EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
    // 90 frames in all for a fade of 60, so the opacity has had half a second in which to run past
    // 1.
    Step(SECOND);
    EXPECT_EQ(Alpha(), 1.0f) << "opacity stops at 1";

    prompt->Hide();
    Step(SECOND / 2);
    EXPECT_TRUE(Active());
    EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
    // 61 frames since Hide: one more than the fade's second, to allow for float rounding in the
    // sum of frame times.
    Step(SECOND / 2 + 1);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Active()) << "switched off once transparent, within a second of game time";
}

TEST_F(PromptTest, SecondShowKeepsTheFadeAndShowDuringFadeOutRestartsFromZero) {
    prompt->Show();
    Step(SECOND / 2);
    const float halfway = Alpha();
    prompt->Show();
    EXPECT_EQ(Alpha(), halfway) << "already fading in: nothing restarts";

    // Lets the first fade finish, so Hide starts from full opacity and 15 frames later about 0.75
    // is left.
    Step(SECOND);
    prompt->Hide();
    Step(SECOND / 4);
    // A fade-out that had already reached 0 would make the check for a restart from zero pass
    // without proving anything.
    ASSERT_GT(Alpha(), 0.0f);
    prompt->Show();
    EXPECT_EQ(Alpha(), 0.0f);
    Step(SECOND / 4);
    EXPECT_NEAR(Alpha(), 0.25f, 0.02f) << "fading in again";
}

TEST_F(BarTest, FillIsClampedAndScalesBothTheBarAndItsTextureWidth) {
    struct Case {
        float set;
        float reads;
    };
    AnimatedProgressbar& bar = MakeBar({0.25f, 0, 4, 1});
    bar.GetObject().SetActive(true);
    // The order matters. The 0 case leaves the texture width at 0, and a width scaled from the
    // last one could never grow back to 4 in the final case. The 1.5 case would likewise give 2
    // instead of 4.
    for (Case c : {Case{0.5f, 0.5f}, Case{1.5f, 1}, Case{-0.2f, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.set);
        bar.SetFillAmount(c.set);
        EXPECT_EQ(bar.FillAmount(), c.reads);
        EXPECT_FLOAT_EQ(ScaleX(bar), c.reads);
        EXPECT_FLOAT_EQ(UV(bar).width, 4 * c.reads) << "against the initial width, not the last";
        EXPECT_EQ(UV(bar).x, 0.25f);
        EXPECT_EQ(bar.GetTransform().LocalScale().y, 1.0f);
    }
}

TEST_F(BarTest, FillSetBeforeCreationStillStartsFromTheScenesTextureRect) {
    AnimatedProgressbar& bar = MakeBar({0, 0, 2, 1}, 1);
    // The bar is still inactive, so this call itself has to record the scene's width of 2 before
    // it scales: 2 * 0.5 = 1.
    bar.SetFillAmount(0.5f);
    EXPECT_FLOAT_EQ(UV(bar).width, 1);
    // Recording the width again here would take the already scaled 1 as the full width. The fill
    // of 0.5 would then give 0.5, and a full bar would reach 1 instead of 2.
    bar.GetObject().SetActive(true); // the creation step finds the bar initialised
    EXPECT_FLOAT_EQ(UV(bar).width, 1);
    bar.SetFillAmount(1);
    EXPECT_FLOAT_EQ(UV(bar).width, 2);
}

TEST_F(BarTest, CreationAppliesTheInitialFillAndTheTextureScrollsPerFrame) {
    AnimatedProgressbar& bar = MakeBar({0, 0, 2, 1}, 0.25f, 0.01f);
    bar.GetObject().SetActive(true);
    EXPECT_FLOAT_EQ(ScaleX(bar), 0.25f);
    EXPECT_FLOAT_EQ(UV(bar).width, 0.5f);
    // Ten frames at a speed of 0.01 move x by -0.1. A scroll that followed the game clock would
    // cover only a tenth of that.
    engine.GetTime().SetTimeScale(0.1f); // per frame, whatever the clock
    Step(10);
    engine.GetTime().SetTimeScale(1);
    EXPECT_NEAR(UV(bar).x, -0.1f, 1e-5f);
}

TEST_F(SceneTest, FuelMeterShowsAndHidesItsObjectAndAnimatesInRealTime) {
    SceneObject& o = Spawn("Meter", [](SceneObject& m) {
        FuelMeterPanel& panel = m.AddComponent<FuelMeterPanel>();
        panel._animator = m.AddComponent<Animator>();
        panel._fuelBar = m.AddComponent<AnimatedProgressbar>();
    });
    FuelMeterPanel& panel = *o.GetComponent<FuelMeterPanel>();
    Step();
    EXPECT_EQ(panel._animator->UpdateMode(), AnimatorUpdateMode::UnscaledTime);
    panel.Hide();
    EXPECT_FALSE(o.ActiveSelf());
    // Set while the panel is switched off: the fill has to be taken in without the object being
    // active.
    panel.SetFillAmount(0.75f);
    EXPECT_EQ(panel.FillAmount(), 0.75f);
    panel.Show();
    EXPECT_TRUE(o.ActiveSelf());
}
