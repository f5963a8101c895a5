// Persisted values: loaded at creation, the key written at once, every change written before the
// setter returns, and nothing written for an unchanged value.
#include "game/foundation/DataFloatPersistence.h"
#include "game/foundation/DataIntPersistence.h"
#include "game/foundation/DataStringPersistence.h"

#include "tests/support/CountingPrefsStore.h"
#include "tests/support/SceneTest.h"

class DataPersistenceTest : public SceneTest {
protected:
    // Only the component type is named; the arguments are deduced and passed on. Each call spawns
    // its own object, so a second component can be made for a key already in use.
    template <class C, class... Args>
    C& Make(Args... args) {
        return Spawn("persisted").AddComponent<C>(args...);
    }
    // Must stay above `scope`, which is built from it and has to be torn down first.
    CountingPrefsStore store;
    Prefs::Scope scope{engine, store};
};

TEST_F(DataPersistenceTest, EmptyStoreYieldsTheDefaultAndWritesItUnderTheKey) {
    auto& i = Make<DataIntPersistence>("LEVEL", 3);
    auto& f = Make<DataFloatPersistence>("VOLUME", 0.5f);
    auto& s = Make<DataStringPersistence>("NAME", "anon");
    EXPECT_EQ(i.Value(), 3);
    EXPECT_EQ(f.Value(), 0.5f);
    EXPECT_EQ(s.Value(), "anon");
    // The fallbacks here differ from the defaults above, so a key that was never written would
    // show up as -1 or "?".
    EXPECT_EQ(store.GetInt("LEVEL", -1), 3);
    EXPECT_EQ(store.GetFloat("VOLUME", -1), 0.5f);
    EXPECT_EQ(store.GetString("NAME", "?"), "anon");
    EXPECT_EQ(store.writes, 3);
}

TEST_F(DataPersistenceTest, StoredValueWinsOverTheDefault) {
    store.SetInt("LEVEL", 9);
    EXPECT_EQ(Make<DataIntPersistence>("LEVEL", 3).Value(), 9);
}

TEST_F(DataPersistenceTest, EqualValueWritesNothingAndNotifiesNobody) {
    auto& i = Make<DataIntPersistence>("LEVEL", 3);
    std::vector<int> seen;
    i.OnValueChanged().Subscribe([&](int v) { seen.push_back(v); });
    // Counted after creation, which has already written the default once.
    int before = store.writes;
    i.SetValue(3);
    EXPECT_EQ(store.writes, before);
    EXPECT_EQ(seen, std::vector<int>{3}) << "only the current value on subscribing";
}

TEST_F(DataPersistenceTest, ChangeIsStoredBeforeTheSetterReturnsAndLoadsIntoAFreshComponent) {
    auto& s = Make<DataStringPersistence>("NAME");
    std::vector<std::string> seen;
    s.OnValueChanged().Subscribe([&](const std::string& v) { seen.push_back(v); });
    s.SetValue("saw");
    EXPECT_EQ(store.GetString("NAME"), "saw");
    // No default was given, so subscribing delivers the empty string first and the change follows.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "saw"}));

    // The old component goes first, so "saw" can only come from the store; a missing key would
    // give "other".
    scene().Destroy(s.GetObject());
    Step();
    EXPECT_EQ(Make<DataStringPersistence>("NAME", "other").Value(), "saw");
}
