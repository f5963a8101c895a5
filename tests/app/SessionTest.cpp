// A headless session as the executable runs it, driven by taps alone: the loading screen first,
// then touch, spin, release, flight and boost, the result, and next, which banks the coins and
// starts the following play.
#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/input/ScriptedTouchSource.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "game/economy/TotalCoin.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LoadingScene.h"
#include "tests/app/SaveLedger.h"

#include <functional>
#include <sstream>

#include <gtest/gtest.h>

namespace {
class SessionTest : public ::testing::Test {
protected:
    // Runs frames until `done` holds, at most `limit`; false when it never did.
    bool RunUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit && !done(); ++i) session.RunFrame();
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session.RunFrame();
    }
    PlayReport::Phase Phase() const { return session.Report().CurrentPhase(); }

    MemoryPrefsStore store;
    Engine engine;
    Prefs::Scope prefs{engine, store};
    std::ostringstream lines;
    PlaySession session{engine, lines};
    ScriptedTouchSource& finger = session.Finger();
};
} // namespace

TEST_F(SessionTest, WholePlayLoopThroughTapsOnly) {
    EXPECT_EQ(engine.GetScene().Name(), LOADING_SCENE_NAME);
    ASSERT_TRUE(RunUntil([&] { return session.InGame(); }, 400)) << "the loading screen ends";

    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE(play);
        EXPECT_EQ(Phase(), PlayReport::Phase::Waiting);
        EXPECT_FALSE(session.NextButtonTapPoint()) << "no result on screen";
        finger.Press(270, 400);
        Frames(1);
        for (int f = 1; f < 120; ++f) {
            finger.MoveTo(f % 2 ? 310.0f : 270.0f, 400);
            Frames(1);
        }
        finger.Release();
        ASSERT_TRUE(RunUntil([&] { return Phase() == PlayReport::Phase::Thrown; }, 300));
        Frames(80); // past the slow motion, then one boost
        finger.Press(200, 500);
        Frames(30);
        finger.Release();
        ASSERT_TRUE(RunUntil([&] { return session.Report().AwaitingNext(); }));
        EXPECT_EQ(session.Report().Records().size(), static_cast<size_t>(play - 1))
            << "settled only by next";

        const std::optional<Vec3> next = session.NextButtonTapPoint();
        ASSERT_TRUE(next);
        finger.Press(next->x, next->y);
        Frames(1);
        finger.Release();
        Frames(1);
        ASSERT_EQ(session.Report().Records().size(), static_cast<size_t>(play));
        const PlayRecord& r = session.Report().Records().back();
        EXPECT_GT(r.coins, 0);
        EXPECT_EQ(r.playTimes, play);
        EXPECT_EQ(r.balance, store.GetInt(TotalCoin::TOTAL_COIN_KEY)) << "banked and on disk";
    }
    const auto& records = session.Report().Records();
    EXPECT_EQ(records[1].balance, records[0].coins + records[1].coins);
}

// A store whose writes fail after the first N, for the N that land the failure on each kind of
// save of the first plays (with bot seed 11: the play count at the end of play 1, its banking,
// then on the next upgrade screen the coins, the level and the commit of a purchase, then the
// play count and banking again): no play line goes out for what the store refused, and the store
// still keeps the ledger with the lines that did.
TEST(SessionSaveFailure, NoPlayLineClaimsWhatTheStoreRefused) {
    for (int n : {5, 6, 7, 8, 9, 10, 11}) {
        SCOPED_TRACE("writes fail after " + std::to_string(n));
        MemoryPrefsStore store;
        store.FailWritesAfter(n);
        Engine engine;
        Prefs::Install(engine, store);
        std::ostringstream out;
        PlaySession session{engine, out};
        session.UseBot(11);
        // As the executable does: the run stops at the end of the frame whose save failed.
        for (int frame = 0; frame < 20000 && !store.Failed(); ++frame) session.RunFrame();
        ASSERT_TRUE(store.Failed());

        SaveLedger ledger;
        ASSERT_EQ(ledger.TakeLines(PlayLines(out.str())), "");
        StoreSnapshot snap{.integrity = "ok", .ints = {}};
        for (const char* key : {"TOTAL_COIN", "PLAY_TIMES", GameSceneKeys::SPIN_LEVEL,
                                GameSceneKeys::FUEL_LEVEL, GameSceneKeys::COIN_LEVEL})
            if (store.HasKey(key)) snap.ints[key] = store.GetInt(key);
        EXPECT_EQ(ledger.CheckStore(snap), "");
    }
}

// A rich save: the bot still spends only a few taps on each visit of the upgrade screen, so
// every play is thrown rather than spent one level at a time.
TEST_F(SessionTest, BotOnARichSaveBuysAFewLevelsAVisitAndThrowsEveryPlay) {
    store.SetInt(TotalCoin::TOTAL_COIN_KEY, 1'000'000'000);
    session.UseBot(5);
    ASSERT_TRUE(RunUntil([&] { return session.PlaysDone() >= 3; }, 12000));
    int before = 3; // the three levels of a fresh save
    for (const PlayRecord& r : session.Report().Records()) {
        SCOPED_TRACE(r.play);
        const int levels = r.spinLevel + r.fuelLevel + r.coinLevel;
        EXPECT_GT(levels, before) << "it bought";
        EXPECT_LE(levels - before, 12) << "a few taps a visit";
        EXPECT_GT(r.launchSpeed, 0) << "thrown";
        before = levels;
    }
}
