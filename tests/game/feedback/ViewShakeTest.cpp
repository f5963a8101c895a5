// The break's shake: bigger props kick harder, a burst is capped, the view is at rest a quarter
// second after the last kick, and on the game scene breaks shake the drawn view while the
// camera's own pose goes exactly as it does without any shake.
#include "game/feedback/ViewShake.h"

#include "engine/core/Camera.h"
#include "engine/core/Time.h"
#include "tests/game/gameflow/GameSceneFixture.h"
#include "tests/support/SceneTest.h"

#include <vector>

namespace {
class ViewShakeTest : public SceneTest {
protected:
    ViewShakeTest() {
        Spawn("Shake", [&](SceneObject& s) {
            view = s.AddComponent<ViewOffset>();
            shake = s.AddComponent<ViewShake>();
        });
        shake->_view = view;
        Step();
    }
    Ref<ViewOffset> view;
    Ref<ViewShake> shake;
};
} // namespace

TEST_F(ViewShakeTest, BiggerPropsKickHarderAndABurstIsCapped) {
    EXPECT_LT(ViewShake::Strength(2), ViewShake::Strength(3.5f));
    EXPECT_LT(ViewShake::Strength(3.5f), ViewShake::Strength(5));
    EXPECT_FLOAT_EQ(ViewShake::Strength(5), ViewShake::Strength(40)) << "a house is a big crate";
    EXPECT_GT(ViewShake::Strength(0.1f), 0) << "a pebble still kicks";

    shake->Kick(5);
    const float one = shake->Amplitude();
    shake->Kick(5);
    EXPECT_GT(shake->Amplitude(), one) << "a second break adds";
    for (int i = 0; i < 20; ++i) shake->Kick(5);
    EXPECT_LE(shake->Amplitude(), ViewShake::MAX_AMPLITUDE);
    // Only the first few breaks of a frame count.
    Step();
    shake->Kick(2);
    shake->Kick(2);
    shake->Kick(2);
    const float three = shake->Amplitude();
    shake->Kick(5);
    EXPECT_FLOAT_EQ(shake->Amplitude(), three);
}

TEST_F(ViewShakeTest, TheViewIsAtRestAQuarterSecondAfterTheLastKick) {
    // In slow motion too: the shake keeps to real time.
    engine.GetTime().SetTimeScale(0.1f);
    shake->Kick(4);
    Step();
    EXPECT_GT(view->Offset().Length(), 0.2f);
    const int frames = static_cast<int>(ViewShake::DURATION * 60 + 0.5f);
    float last = view->Offset().Length();
    for (int i = 1; i < frames; ++i) {
        Step();
        EXPECT_GT(view->Offset().Length(), 0) << "frame " << i;
        EXPECT_LE(view->Offset().Length(), last + 1e-6f) << "it only dies down";
        last = view->Offset().Length();
    }
    Step();
    EXPECT_FLOAT_EQ(view->Offset().Length(), 0);
    EXPECT_FLOAT_EQ(shake->Amplitude(), 0);
}

namespace {
// One boosted, full-speed throw through the props, and the main camera's pose and the drawn
// offset at every frame of it.
struct Flight {
    std::vector<Vec3> positions;
    float maxOffset = 0;
};

class ShakeOnTheGameSceneTest : public GameSceneTest {
public:
    Flight Fly(bool shaking) {
        Camera* camera = Camera::Main(scene());
        ViewShake* shake = scene().FindFirstActive<ViewShake>();
        EXPECT_TRUE(camera && shake);
        if (!camera || !shake) return {};
        if (!shaking) shake->GetObject().SetActive(false);
        ViewOffset* offset = camera->GetObject().GetComponent<ViewOffset>();
        Flight f;
        Throw(200);
        finger.Press(270, 300); // boost
        for (int i = 0; i < 240; ++i) {
            Step();
            f.positions.push_back(camera->GetTransform().Position());
            if (offset) f.maxOffset = std::max(f.maxOffset, offset->Offset().Length());
        }
        return f;
    }
};
} // namespace

TEST(ShakeOnTheGameScene, BreaksShakeTheDrawnViewAndNeverTheCamera) {
    struct Scene : ShakeOnTheGameSceneTest {
        void TestBody() override {}
    };
    Scene shaken, still;
    const Flight a = shaken.Fly(true);
    const Flight b = still.Fly(false);
    EXPECT_GT(a.maxOffset, 0.2f) << "the flight breaks props";
    EXPECT_EQ(b.maxOffset, 0);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        ASSERT_EQ(a.positions[i].x, b.positions[i].x) << "frame " << i;
        ASSERT_EQ(a.positions[i].y, b.positions[i].y) << "frame " << i;
        ASSERT_EQ(a.positions[i].z, b.positions[i].z) << "frame " << i;
    }
}
