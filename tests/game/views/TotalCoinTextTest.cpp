// The coin counter: counts on game time from the number on screen to each new target, up or
// down, and a new target mid-count carries on from what is shown.
#include "tests/support/SceneTest.h"

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/views/TotalCoinText.h"

namespace {
constexpr int SECOND = 60; // frames of 1/60 s

class CounterTest : public SceneTest {
protected:
    CounterTest() {
        Spawn("Counter", [&](SceneObject& o) {
            o.AddComponent<CanvasGroup>();
            text = o.AddComponent<Text>();
            counter = o.AddComponent<TotalCoinText>();
            counter->_countText = text;
        });
    }
    // The number after the coin icon.
    int Shown() {
        const std::string& s = text->GetText();
        const std::string head = counter->headText;
        EXPECT_EQ(s.substr(0, head.size()), head);
        return std::stoi(s.substr(head.size()));
    }
    // Steps until the counter shows `target`; the frames it took.
    int FramesUntilShown(int target, int limit = 10 * SECOND) {
        for (int f = 1; f <= limit; ++f) {
            Step();
            if (Shown() == target) return f;
        }
        return -1;
    }

    Ref<Text> text;
    Ref<TotalCoinText> counter;
};
} // namespace

TEST_F(CounterTest, CountsUpOverOneSecondOfGameTime) {
    const double began = engine.GetTime().SinceStart();
    counter->SetCountAnimated(100);
    EXPECT_EQ(Shown(), 0) << "the first pass shows the start at once";
    Step(SECOND / 2);
    EXPECT_NEAR(Shown(), 50, 2);
    int last = Shown();
    while (engine.GetTime().SinceStart() - began < 1.0 - 1e-9) {
        EXPECT_LT(Shown(), 100) << "not before the end time";
        EXPECT_GE(Shown(), last);
        last = Shown();
        Step();
    }
    Step(); // the frame that begins at or after the end time shows the target
    EXPECT_EQ(Shown(), 100);
    EXPECT_EQ(counter->CurrentValue(), 100);
}

TEST_F(CounterTest, CountsDownAndSlowsWithTheGameClock) {
    counter->SetCount(100);
    counter->SetCountAnimated(40);
    Step(SECOND / 4);
    EXPECT_GT(Shown(), 40);
    EXPECT_LT(Shown(), 100);
    engine.GetTime().SetTimeScale(0.1f);
    const int frames = FramesUntilShown(40);
    engine.GetTime().SetTimeScale(1);
    EXPECT_GT(frames, 5 * SECOND) << "three quarters of a game second at a tenth of the pace";
}

TEST_F(CounterTest, NewTargetMidCountCarriesOnFromTheNumberOnScreen) {
    counter->SetCountAnimated(100);
    Step(SECOND / 2);
    const int onScreen = Shown();
    counter->SetCountAnimated(200);
    EXPECT_EQ(Shown(), onScreen);
    Step(SECOND / 2);
    EXPECT_NEAR(Shown(), onScreen + (200 - onScreen) / 2, 3) << "a full duration again";
    const int rest = FramesUntilShown(200);
    EXPECT_GE(rest, SECOND / 2 - 1);
    EXPECT_LE(rest, SECOND / 2 + 1);
}

TEST_F(CounterTest, HiddenCounterKeepsCountingAndAFinishedCountStartsTheNextFromItsTarget) {
    counter->SetCountAnimated(30);
    counter->Hide();
    EXPECT_EQ(counter->GetComponent<CanvasGroup>()->Alpha(), 0.0f);
    EXPECT_GT(FramesUntilShown(30), 0);
    counter->Show();
    EXPECT_EQ(counter->GetComponent<CanvasGroup>()->Alpha(), 1.0f);
    counter->SetCountAnimated(-20);
    EXPECT_EQ(Shown(), 30);
    EXPECT_GT(FramesUntilShown(-20), 0) << "negative balances show in plain decimal";
}
