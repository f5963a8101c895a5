// The typing and default rules every preference store keeps, run against both stores, and the
// process-wide store accessor.
#include "tests/support/TempDir.h"

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsTransaction.h"
#include "engine/prefs/SqlitePrefsStore.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {
using ::testing::HasSubstr;

// A maker has no state and is built on the spot by the fixture. Both makers share one signature,
// so this one takes the directory and leaves it unused.
struct MemoryMaker {
    std::unique_ptr<PrefsStore> Make(const TempDir&) {
        return std::make_unique<MemoryPrefsStore>();
    }
};
struct SqliteMaker {
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one.
    std::unique_ptr<PrefsStore> Make(const TempDir& dir) {
        auto opened = SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
        EXPECT_TRUE(opened) << opened.ErrorMessage();
        // Moving the result first lets the store's ownership pass out to the fixture.
        return std::move(opened).Get();
    }
};

// Typed fixture: the test bodies are written once against PrefsStore and run for both makers, with
// a new directory and store for each test.
template <class Maker>
class PrefsContract : public ::testing::Test {
protected:
    // Can be called again inside a test to get a store object with no failure recorded. With
    // SqliteMaker the new store opens the same file in the same directory, so earlier values are
    // still there; with MemoryMaker it starts empty.
    void SetUp() override { store = Maker{}.Make(dir); }
    // Declared before the store so that it is destroyed after it: the store closes its file while
    // the directory object still exists.
    TempDir dir;
    std::unique_ptr<PrefsStore> store;
};
using Stores = ::testing::Types<MemoryMaker, SqliteMaker>;
TYPED_TEST_SUITE(PrefsContract, Stores);

TYPED_TEST(PrefsContract, ValuesRoundTripExactly) {
    PrefsStore& s = *this->store;
    const int ints[] = {0, 1, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int v : ints) {
        ASSERT_TRUE(s.SetInt("int", v));
        // The default 42 is not among the values written, so a read that fell back to it would
        // show.
        EXPECT_EQ(s.GetInt("int", 42), v);
    }
    // The comparison below is exact, with no tolerance. The list covers a fraction that binary
    // cannot hold exactly, the largest and the smallest positive float, and both infinities, where
    // a trip through rounded text would be likely to change the value.
    const float floats[] = {0.0f,
                            0.1f,
                            -3.5e-38f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float v : floats) {
        ASSERT_TRUE(s.SetFloat("float", v));
        EXPECT_EQ(s.GetFloat("float", 42.0f), v);
    }
    // Negative zero compares equal to zero, so EXPECT_EQ could not see a lost sign; the sign bit
    // is checked instead. NaN below is unequal even to itself and needs isnan.
    ASSERT_TRUE(s.SetFloat("float", -0.0f));
    EXPECT_TRUE(std::signbit(s.GetFloat("float", 1.0f)));
    ASSERT_TRUE(s.SetFloat("float", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(s.GetFloat("float", 1.0f)));

    // The empty string must come back as itself and not as the fallback. The explicit length 10
    // keeps the bytes after the embedded NUL, which construction from a plain literal would cut
    // off.
    const std::string strings[] = {"",
                                   "plain",
                                   "日本語の文字列",
                                   "it's \"quoted\"; --",
                                   std::string("nul\0inside", 10),
                                   std::string(100000, 'x')};
    for (const std::string& v : strings) {
        ASSERT_TRUE(s.SetString("string", v));
        EXPECT_EQ(s.GetString("string", "fallback"), v);
    }
}

TYPED_TEST(PrefsContract, KeysAreOpaqueText) {
    // Keys come from scene data; none of them may act as SQL or collide by case or padding.
    PrefsStore& s = *this->store;
    const std::string keys[] = {
        "TOTAL_COIN", "total_coin",          "TOTAL_COIN ", "", "x'); DROP TABLE prefs; --",
        "鍵",         std::string("a\0b", 3)};
    // All keys are written before one is read back. If two collided, the earlier would show the
    // later's number: with case folded, "TOTAL_COIN" would read 2 instead of 1.
    for (size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(s.SetInt(keys[i], int(i) + 1));
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(s.GetInt(keys[i], -1), int(i) + 1);
    // The stored key is three bytes, 'a', NUL, 'b'. A store that cut keys at the NUL would report
    // "a" as present.
    EXPECT_FALSE(s.HasKey("a"));
}

TYPED_TEST(PrefsContract, MissingKeyReadsAsDefaultAndLeavesTheStoreSound) {
    PrefsStore& s = *this->store;
    EXPECT_EQ(s.GetInt("missing", 7), 7);
    EXPECT_EQ(s.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(s.GetString("missing", "none"), "none");
    // Without an explicit default, an int reads as 0 and a string as empty.
    EXPECT_EQ(s.GetInt("missing"), 0);
    EXPECT_EQ(s.GetString("missing"), "");
    EXPECT_FALSE(s.HasKey("missing"));
    // Absence is an ordinary answer and not a failure, so the write that follows is still
    // accepted. A read of the wrong type, tested below, ends differently.
    EXPECT_FALSE(s.Failed());
    EXPECT_TRUE(s.SetInt("missing", 1));
}

TYPED_TEST(PrefsContract, ReadingAnotherTypeIsDamageNotADefault) {
    // A default written back over the real value would lose it: the read fails the store, and
    // the store refuses the write that would follow.
    struct Case {
        const char* stored; // the type written
        const char* read;   // the type read
    };
    const Case cases[] = {{"int", "float"},    {"int", "string"}, {"float", "int"},
                          {"float", "string"}, {"string", "int"}, {"string", "float"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " read as " + c.read);
        // A failure lasts as long as the store object, so each case needs a new one. In the SQLite
        // run "k" is still in the file from the case before, and the write below replaces it
        // whatever its type was.
        this->SetUp();
        PrefsStore& s = *this->store;
        std::string kind = c.stored;
        // The stored value is 3 in all three types, so a store that quietly converted between them
        // would return 3 and not the default that the reads below expect.
        ASSERT_TRUE(kind == "int"     ? s.SetInt("k", 3)
                    : kind == "float" ? s.SetFloat("k", 3.0f)
                                      : s.SetString("k", "3"));
        std::string read = c.read;
        if (read == "int") {
            EXPECT_EQ(s.GetInt("k", -1), -1);
        } else if (read == "float") {
            EXPECT_EQ(s.GetFloat("k", -1.0f), -1.0f);
        } else {
            EXPECT_EQ(s.GetString("k", "d"), "d");
        }
        // The read returns the default it was given, so the recorded failure is what tells damage
        // from a missing key.
        EXPECT_THAT(s.Failure(), HasSubstr("\"k\""));
        EXPECT_THAT(s.Failure(), HasSubstr("damaged"));
        // The refusal covers even a write of the type that was stored. HasKey still answers after
        // the failure and shows that the value was not dropped.
        EXPECT_FALSE(s.SetInt("k", 0));
        EXPECT_TRUE(s.HasKey("k"));
    }
}

TYPED_TEST(PrefsContract, SetReplacesTypeAndDeleteRemoves) {
    PrefsStore& s = *this->store;
    ASSERT_TRUE(s.SetInt("k", 5));
    // A write of another type is a legal replacement. The type goes with the latest value, so
    // GetString succeeds here although the key began as an int.
    ASSERT_TRUE(s.SetString("k", "five"));
    EXPECT_EQ(s.GetString("k"), "five");
    EXPECT_TRUE(s.HasKey("k"));
    EXPECT_TRUE(s.DeleteKey("k"));
    EXPECT_FALSE(s.HasKey("k"));
    EXPECT_EQ(s.GetString("k", "gone"), "gone");
    EXPECT_TRUE(s.DeleteKey("k")); // deleting a missing key is not a failure
    EXPECT_FALSE(s.Failed());
}

TYPED_TEST(PrefsContract, TransactionAppliesAllItsWritesOrNone) {
    PrefsStore& s = *this->store;
    ASSERT_TRUE(s.SetInt("TOTAL_COIN", 50));
    {
        // No Commit follows, so the destructor at the end of the block must undo everything
        // written since this line.
        PrefsTransaction dropped(s);
        ASSERT_TRUE(s.SetInt("TOTAL_COIN", 30));
        ASSERT_TRUE(s.SetInt("SPIN", 2));
        // Overwriting, deleting and writing the key again in one transaction checks that the
        // rollback returns to the value from before it, 50, and not to some step in between.
        ASSERT_TRUE(s.DeleteKey("TOTAL_COIN"));
        ASSERT_TRUE(s.SetInt("TOTAL_COIN", 30));
        // Reads inside see the pending writes.
        EXPECT_EQ(s.GetInt("TOTAL_COIN"), 30);
        EXPECT_TRUE(s.HasKey("SPIN"));
    } // no commit
    EXPECT_EQ(s.GetInt("TOTAL_COIN"), 50);
    EXPECT_FALSE(s.HasKey("SPIN"));

    {
        PrefsTransaction purchase(s);
        ASSERT_TRUE(s.SetInt("TOTAL_COIN", 30));
        {
            // An inner one joins the outer: nothing is applied before the outer commit.
            PrefsTransaction inner(s);
            ASSERT_TRUE(s.SetInt("SPIN", 2));
            EXPECT_TRUE(inner.Commit());
        }
        // The inner Commit reported success but left the decision to this one. Both values are
        // read back after it.
        EXPECT_TRUE(purchase.Commit());
    }
    EXPECT_EQ(s.GetInt("TOTAL_COIN"), 30);
    EXPECT_EQ(s.GetInt("SPIN"), 2);

    {
        PrefsTransaction outer(s);
        ASSERT_TRUE(s.SetInt("TOTAL_COIN", 10));
        { PrefsTransaction abandoned(s); }
        // The inner object is gone before this call and was not committed, so the outer Commit
        // returns false and the write of 10 is undone, leaving 30.
        EXPECT_FALSE(outer.Commit()) << "an inner transaction that did not commit dooms the outer";
    }
    EXPECT_EQ(s.GetInt("TOTAL_COIN"), 30);
    // A rollback is a normal outcome and must not put the store into its failed state.
    EXPECT_FALSE(s.Failed());

    // Atomically takes no store argument and works on the current one, so the store under test has
    // to be installed first.
    Prefs::Scope current(s);
    EXPECT_TRUE(Prefs::Atomically([&] {
        s.SetInt("TOTAL_COIN", 58);
        s.SetInt("REWARD", 0);
    }));
    EXPECT_EQ(s.GetInt("TOTAL_COIN"), 58);
    // The default -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(s.GetInt("REWARD", -1), 0);
}

// The memory store's failing disk, the way game code meets it: the writes before the failure
// stay, the failing transaction leaves nothing, and the store refuses everything after.
TEST(MemoryPrefsStore, WritesFailingAfterNFailTheStoreForGood) {
    MemoryPrefsStore s;
    ASSERT_TRUE(s.SetInt("coins", 10));
    // One more write succeeds and the next fails. Inside the transaction, "coins" takes the one
    // that is left and "level" hits the failure.
    s.FailWritesAfter(1);
    {
        PrefsTransaction purchase(s);
        EXPECT_TRUE(s.SetInt("coins", 0));
        EXPECT_FALSE(s.SetInt("level", 2));
        EXPECT_FALSE(purchase.Commit());
    }
    // The write of 0 had succeeded, yet it belonged to the failed transaction, so the value from
    // before it is back.
    EXPECT_EQ(s.GetInt("coins"), 10);
    EXPECT_FALSE(s.HasKey("level"));
    EXPECT_THAT(s.Failure(), HasSubstr("\"level\""));
    // Lifting the simulated fault does not revive the store: once failed, it goes on refusing
    // writes and deletes, while reads still answer.
    s.SetFailWrites(false);
    EXPECT_FALSE(s.SetInt("coins", 20));
    EXPECT_FALSE(s.DeleteKey("coins"));
    EXPECT_EQ(s.GetInt("coins"), 10);
    EXPECT_THAT(s.Failure(), HasSubstr("\"level\"")) << "the first failure is the one kept";
}

TEST(PrefsCurrent, ScopeInstallsAndRestores) {
    MemoryPrefsStore outer, inner;
    // The test needs a process with no store installed, so a Scope left alive elsewhere would
    // break it here.
    ASSERT_FALSE(Prefs::HasCurrent());
    {
        Prefs::Scope a(outer);
        {
            Prefs::Scope b(inner);
            Prefs::Current().SetInt("k", 1);
        }
        // The addresses are compared because the store's identity matters. Ending the inner scope
        // brings back the store that was current before it and not an empty state.
        EXPECT_EQ(&Prefs::Current(), &outer);
    }
    EXPECT_FALSE(Prefs::HasCurrent());
    EXPECT_EQ(inner.GetInt("k"), 1);
    EXPECT_FALSE(outer.HasKey("k"));
}

TEST(PrefsCurrentDeathTest, UseWithoutAStoreAborts) {
    // The threadsafe style runs the test binary again for the death test instead of continuing in
    // a bare fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Prefs::Current(), "before a preference store was installed");
}

} // namespace
