// The typing and default rules every preference store keeps, run against both stores, and the
// process-wide store accessor.
#include "tests/engine/prefs/PrefsFiles.h"

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

struct MemoryMaker {
    std::unique_ptr<PrefsStore> Make(const TempDir&) {
        return std::make_unique<MemoryPrefsStore>();
    }
};
struct SqliteMaker {
    std::unique_ptr<PrefsStore> Make(const TempDir& dir) {
        auto opened = SqlitePrefsStore::Open(dir.File("prefs.sqlite3"));
        EXPECT_TRUE(opened) << opened.error;
        return std::move(opened.store);
    }
};

template <class Maker>
class PrefsContract : public ::testing::Test {
protected:
    void SetUp() override { store = Maker{}.Make(dir); }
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
        EXPECT_EQ(s.GetInt("int", 42), v);
    }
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
    ASSERT_TRUE(s.SetFloat("float", -0.0f));
    EXPECT_TRUE(std::signbit(s.GetFloat("float", 1.0f)));
    ASSERT_TRUE(s.SetFloat("float", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(s.GetFloat("float", 1.0f)));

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
    for (size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(s.SetInt(keys[i], int(i) + 1));
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(s.GetInt(keys[i], -1), int(i) + 1);
    EXPECT_FALSE(s.HasKey("a"));
}

TYPED_TEST(PrefsContract, MissingOrOtherTypeReadsAsDefault) {
    PrefsStore& s = *this->store;
    EXPECT_EQ(s.GetInt("missing", 7), 7);
    EXPECT_EQ(s.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(s.GetString("missing", "none"), "none");
    EXPECT_EQ(s.GetInt("missing"), 0);
    EXPECT_EQ(s.GetString("missing"), "");
    EXPECT_FALSE(s.HasKey("missing"));

    ASSERT_TRUE(s.SetInt("i", 3));
    ASSERT_TRUE(s.SetFloat("f", 3.0f));
    ASSERT_TRUE(s.SetString("s", "3"));
    EXPECT_EQ(s.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.GetString("i", "d"), "d");
    EXPECT_EQ(s.GetInt("f", -1), -1);
    EXPECT_EQ(s.GetString("f", "d"), "d");
    EXPECT_EQ(s.GetInt("s", -1), -1);
    EXPECT_EQ(s.GetFloat("s", -1.0f), -1.0f);
}

TYPED_TEST(PrefsContract, SetReplacesTypeAndDeleteRemoves) {
    PrefsStore& s = *this->store;
    ASSERT_TRUE(s.SetInt("k", 5));
    ASSERT_TRUE(s.SetString("k", "five"));
    EXPECT_EQ(s.GetInt("k", -1), -1);
    EXPECT_EQ(s.GetString("k"), "five");
    EXPECT_TRUE(s.HasKey("k"));
    EXPECT_TRUE(s.DeleteKey("k"));
    EXPECT_FALSE(s.HasKey("k"));
    EXPECT_EQ(s.GetString("k", "gone"), "gone");
    EXPECT_TRUE(s.DeleteKey("k")); // deleting a missing key is not a failure
}

TEST(MemoryPrefsStore, FailedWriteIsLoggedAndKeepsTheOldValue) {
    MemoryPrefsStore s;
    ASSERT_TRUE(s.SetInt("coins", 10));
    s.SetFailWrites(true);
    CaptureLog log;
    EXPECT_FALSE(s.SetInt("coins", 20));
    EXPECT_FALSE(s.DeleteKey("coins"));
    EXPECT_EQ(s.GetInt("coins"), 10);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST(PrefsCurrent, ScopeInstallsAndRestores) {
    MemoryPrefsStore outer, inner;
    ASSERT_FALSE(Prefs::HasCurrent());
    {
        Prefs::Scope a(outer);
        {
            Prefs::Scope b(inner);
            Prefs::Current().SetInt("k", 1);
        }
        EXPECT_EQ(&Prefs::Current(), &outer);
    }
    EXPECT_FALSE(Prefs::HasCurrent());
    EXPECT_EQ(inner.GetInt("k"), 1);
    EXPECT_FALSE(outer.HasKey("k"));
}

TEST(PrefsCurrentDeathTest, UseWithoutAStoreAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Prefs::Current(), "before a preference store was installed");
}

} // namespace
