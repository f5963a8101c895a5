// The loading scene: the bar's three speed bands with strict edges, the bar never above 1, the
// switch to the game scene in the first frame that begins full, and the whole timetable.
#include "tests/support/SceneTest.h"

#include "game/gameflow/LoadSceneScript.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/Scenes.h"

#include <algorithm>
#include <vector>

namespace {
constexpr float DT = 1.0f / 60.0f;

// Notes the bar's fill in each frame, after the script's step.
class BarWatch : public Component {
public:
    BarWatch(Ref<AnimatedProgressbar> bar, std::vector<float>& seen) : _bar(bar), _seen(&seen) {}

protected:
    void Update() override { _seen->push_back(_bar->FillAmount()); }

private:
    Ref<AnimatedProgressbar> _bar;
    std::vector<float>* _seen;
};

class LoadSceneTest : public SceneTest {
protected:
    LoadSceneTest() {
        // The real loading scene in front of a stand-in game scene.
        scene().RegisterScene(LOADING_SCENE_NAME, BuildLoadingScene);
        scene().RegisterScene(GAME_SCENE_NAME, [](Scene& s) { s.Spawn("Game"); });
        scene().LoadSceneNow(LOADING_SCENE_NAME);
        script = scene().FindFirstActive<LoadSceneScript>();
        scene().Spawn("Watch", [&](SceneObject& o) {
            o.AddComponent<BarWatch>(script->_progressBar, shown);
        });
    }
    float Bar() { return script->_progressBar->FillAmount(); }

    Ref<LoadSceneScript> script;
    std::vector<float> shown;
};
} // namespace

TEST_F(LoadSceneTest, AppOpensTheLoadingSceneFirst) {
    Engine other;
    EXPECT_EQ(RegisterScenes(other.GetScene()), LOADING_SCENE_NAME);
}

TEST_F(LoadSceneTest, EachBandStartsExactlyAtItsEdge) {
    struct Case {
        float from;
        float rate;
    };
    for (Case c : {Case{0, 0.06f}, Case{0.0999f, 0.06f}, Case{0.1f, 0.15f}, Case{0.2999f, 0.15f},
                   Case{0.3f, 0.3f}, Case{0.9999f, 0.3f}}) {
        SCOPED_TRACE(c.from);
        script->_amount = c.from;
        Step();
        EXPECT_FLOAT_EQ(Bar(), c.from);
        EXPECT_FLOAT_EQ(script->_amount, c.from + DT * c.rate);
    }
}

TEST_F(LoadSceneTest, BarStopsAtOneAndTheSwitchComesInTheFrameThatBeginsFull) {
    script->_amount = 0.999f;
    Step();
    ASSERT_GT(script->_amount, 1.0f) << "this frame passed 1";
    EXPECT_FLOAT_EQ(shown.back(), 0.999f);
    EXPECT_EQ(scene().Name(), LOADING_SCENE_NAME) << "no switch in the frame that reached 1";
    Step();
    EXPECT_EQ(shown.back(), 1.0f) << "full, never more";
    EXPECT_EQ(scene().Name(), GAME_SCENE_NAME);
    EXPECT_FALSE(script) << "the loading scene was replaced";
}

TEST_F(LoadSceneTest, FullTimetableTakesAboutFiveAndAThirdSeconds) {
    int frames = 0;
    while (scene().Name() == LOADING_SCENE_NAME && frames < 1000) {
        Step();
        ++frames;
    }
    EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), 1.0f);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_NEAR(static_cast<float>(frames) * DT, 5.33f, 0.05f);
}
