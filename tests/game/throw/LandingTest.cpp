// Upgraded throws in the game scene as the executable plays it: at the speeds of a long run's
// late plays the weapon lands and comes to rest on top of the ground, never in it.
#include "tests/game/gameflow/GameSceneFixture.h"

#include "engine/physics/Collider.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/scenes/GameScene.h"
#include "game/views/ResultView.h"
#include "game/world/Ground.h"

#include <algorithm>

namespace {
struct Landing {
    int level;
    int boostFrom, boostFrames; // frames after the throw, and how long the finger holds
};

class LandingTest : public GameSceneTest, public ::testing::WithParamInterface<Landing> {
protected:
    LandingTest()
        : GameSceneTest([](PrefsStore& store) {
              for (const char* key : {GameSceneKeys::SPIN_LEVEL, GameSceneKeys::FUEL_LEVEL,
                                      GameSceneKeys::COIN_LEVEL})
                  store.SetInt(key, GetParam().level);
          }) {}

    // The lowest point of the weapon's solid parts.
    float Lowest(ThrowedObject& weapon) {
        float low = 1e30f;
        for (Collider* c : weapon.GetObject().GetComponentsInChildren<Collider>())
            if (!c->IsTrigger()) low = std::min(low, c->GetBounds().Min().y);
        return low;
    }
};
} // namespace

TEST_P(LandingTest, TheWeaponEndsOnTopOfTheGround) {
    const Landing landing = GetParam();
    Step(2);
    Throw(200);
    ThrowedObject& weapon = *TheThrower().WeaponInstance();
    float lowest = 1e30f;
    int frame = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            ++frame;
            if (frame == landing.boostFrom) finger.Press(270, 300);
            if (frame == landing.boostFrom + landing.boostFrames) finger.Release();
            if (weapon.IsAfterGroundCollision()) lowest = std::min(lowest, Lowest(weapon));
            return Player()._resultView->GetObject().ActiveSelf();
        },
        4000))
        << "the play ends";
    EXPECT_GT(Lowest(weapon), -0.1f) << "the weapon rests on the ground's top, y = 0";
    EXPECT_GT(lowest, -0.25f) << "and never sank into it on the way";
}

INSTANTIATE_TEST_SUITE_P(LatePlays, LandingTest,
                         // The last came down nearly straight, 680 units short of its tile's
                         // centre, and stayed half in the ground.
                         ::testing::Values(Landing{2500, 0, 0}, Landing{2450, 100, 70},
                                           Landing{2350, 80, 20}));
