// The coin counter follows the balance: from 0 up to the stored balance at scene start,
// whichever of the two is created first, and to every later balance.
#include "game/economy/TotalCoinApplyer.h"
#include "game/economy/TotalCoin.h"
#include "game/views/TotalCoinText.h"

#include "engine/prefs/MemoryPrefsStore.h"
#include "tests/support/SceneTest.h"

class TotalCoinApplyerTest : public SceneTest {
protected:
    // The counter (one second per count), the balance and the binding between them. Spawning
    // the binding inside the balance's recipe runs its creation step before the balance's own.
    void Build(bool bindingFirst) {
        text = &Spawn("counter").AddComponent<TotalCoinText>();
        Spawn("total coin", [&](SceneObject& o) {
            coin = &o.AddComponent<TotalCoin>();
            if (bindingFirst) SpawnBinding();
        });
        if (!bindingFirst) SpawnBinding();
    }
    void SpawnBinding() {
        binding = &Spawn("binding", [&](SceneObject& o) {
            auto& applyer = o.AddComponent<TotalCoinApplyer>();
            applyer._totalCoin = coin;
            applyer._totalCoinText = text;
        });
    }

    MemoryPrefsStore store;
    Prefs::Scope scope{engine, store};
    TotalCoin* coin = nullptr;
    TotalCoinText* text = nullptr;
    SceneObject* binding = nullptr;
};

TEST_F(TotalCoinApplyerTest, CounterCountsUpToTheStoredBalanceThenFollowsChanges) {
    for (bool bindingFirst : {false, true}) {
        SCOPED_TRACE(bindingFirst ? "binding created first" : "balance created first");
        store.SetInt("TOTAL_COIN", 100);
        Build(bindingFirst);
        EXPECT_EQ(text->CurrentValue(), 0);
        Step(30); // half a second
        EXPECT_GT(text->CurrentValue(), 25);
        EXPECT_LT(text->CurrentValue(), 75);
        Step(31);
        EXPECT_EQ(text->CurrentValue(), 100);

        coin->AddCoin(-36);
        Step(30);
        EXPECT_GT(text->CurrentValue(), 64);
        EXPECT_LT(text->CurrentValue(), 100);
        Step(31);
        EXPECT_EQ(text->CurrentValue(), 64);

        scene().Destroy(text->GetObject());
        scene().Destroy(coin->GetObject());
        scene().Destroy(*binding);
        Step();
    }
}

TEST_F(TotalCoinApplyerTest, BalanceChangeAfterTheCounterIsGoneIsHarmless) {
    Build(false);
    scene().Destroy(text->GetObject());
    Step();
    coin->AddCoin(10);
    EXPECT_EQ(coin->Value(), 10);
}
