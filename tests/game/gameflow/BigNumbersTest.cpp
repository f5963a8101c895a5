// A save at the end of the int range, every level and the balance at their largest: the play
// still throws and ends, every number on screen is a number, and banking clamps.
#include "tests/game/gameflow/GameSceneFixture.h"

#include "engine/ui/Text.h"
#include "game/economy/CoinReward.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/economy/TotalCoin.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/feedback/DistanceView.h"
#include "game/views/FuelMeterPanel.h"
#include "game/views/ResultView.h"
#include "game/views/TotalCoinText.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>

namespace {
class BigNumbersTest : public GameSceneTest {
protected:
    // The base constructor runs this callback before it loads the scene, so everything built there
    // reads the largest values from the start.
    BigNumbersTest()
        : GameSceneTest([](PrefsStore& store) {
              for (const char* key : {GameSceneKeys::SPIN_LEVEL, GameSceneKeys::FUEL_LEVEL,
                                      GameSceneKeys::COIN_LEVEL})
                  store.SetInt(key, INT_MAX);
              store.SetInt(TotalCoin::TOTAL_COIN_KEY, INT_MAX);
          }) {}

    // Every label of the play's screens, as shown now.
    std::vector<std::string> Labels() {
        // Looked up afresh on each call, so after a move to the next play the labels come from the
        // player the sequencer holds then.
        GamePlayer& p = Player();
        std::vector<std::string> out;
        auto add = [&](const Ref<Text>& t) {
            // An unset label is skipped, so it is not checked at all.
            if (t) out.push_back(t->GetText());
        };
        add(p._resultView->_distanceText);
        add(p._resultView->_coinText);
        add(p._totalCoinText->_countText);
        add(p._distanceMeasuring->_distanceView->_distanceText);
        for (const Ref<LevelUpManager>& m : p._levelUpGroup->_levelUpMngs) {
            add(m->_levelUpBtn->_levelText);
            add(m->_levelUpBtn->_coinAmt);
        }
        return out;
    }
    void ExpectNumbersOnly() {
        for (const std::string& label : Labels()) {
            // A float that is not finite prints as "nan" or "inf", in either case of letters. The
            // pattern matches anywhere, so a label with a word such as "Info" would fail too.
            EXPECT_THAT(label,
                        ::testing::Not(::testing::ContainsRegex("[Nn][Aa][Nn]|[Ii][Nn][Ff]")))
                << label;
            // Without this an empty label would pass the check above.
            EXPECT_THAT(label, ::testing::ContainsRegex("[0-9]")) << label;
        }
    }
};
} // namespace

TEST_F(BigNumbersTest, PlayAtTheLargestLevelsThrowsEndsAndShowsNumbers) {
    Step(60); // the counter has counted up to the balance
    ExpectNumbersOnly();
    Throw(200);
    ThrowedObject& weapon = *TheThrower().WeaponInstance();
    // Checked in the hand-off to flight, since a fuel amount that is not finite could keep the
    // play from ending.
    EXPECT_TRUE(std::isfinite(weapon.TotalFuel()));
    EXPECT_TRUE(std::isfinite(Player()._fuelMeterPanel->FillAmount()));
    // The limit is 8000 frames, a little over two minutes at 60 frames a second.
    ASSERT_TRUE(StepUntil([&] { return Player()._resultView->GetObject().ActiveSelf(); }, 8000))
        << "the flight ends";
    const float distance = Player()._distanceMeasuring->Distance();
    EXPECT_TRUE(std::isfinite(distance));
    EXPECT_GT(distance, 0);
    EXPECT_EQ(Player()._coinReward->Value(), INT_MAX) << "the reward stops at the int range";
    ExpectNumbersOnly();

    Sequencer().ClickNext();
    Step(60);
    // Balance and reward are both INT_MAX here, so a plain 32-bit sum would wrap to -2.
    EXPECT_EQ(Sequencer()._totalCoin->Value(), INT_MAX) << "banking clamps, never wraps";
    ExpectNumbersOnly();
}
