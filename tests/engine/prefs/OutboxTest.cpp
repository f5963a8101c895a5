// The event outbox: first in, first out across reopening, ids never reused, the capacity
// keeping the newest, and files that are not an outbox refused untouched.
#include "tests/support/TempDir.h"

#include "engine/core/Log.h"
#include "engine/prefs/Outbox.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {
// The default limit is above the number of records in these tests, so it returns them all, oldest
// first.
std::vector<std::string> Payloads(const Outbox& outbox, size_t limit = 100) {
    std::vector<std::string> out;
    for (const OutboxRecord& r : outbox.Oldest(limit)) out.push_back(r.payload);
    return out;
}
} // namespace

TEST(Outbox, OldestFirstAcrossReopeningAndIdsAreNeverReused) {
    TempDir dir;
    fs::path file = dir.File("analytics.sqlite3");
    int64_t newest = 0;
    {
        // The inner scope closes this outbox before the same file is opened again, so what is read
        // later must have come from disk.
        OutboxOpenResult opened = Outbox::Open(file, 100);
        ASSERT_TRUE(opened) << opened.error;
        for (const char* p : {"a", "b", "c"}) ASSERT_TRUE(opened.outbox->Append(p));
        std::vector<OutboxRecord> first = opened.outbox->Oldest(2);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[0].payload, "a");
        EXPECT_LT(first[0].id, first[1].id);
        ASSERT_TRUE(opened.outbox->Remove({first[0].id}));
        // Only b and c are left, so asking for 3 yields two records and the last one is c.
        newest = opened.outbox->Oldest(3).back().id;
    }
    OutboxOpenResult reopened = Outbox::Open(file, 100);
    ASSERT_TRUE(reopened) << reopened.error;
    Outbox& outbox = *reopened.outbox;
    EXPECT_EQ(outbox.Count(), 2u);
    EXPECT_THAT(Payloads(outbox), ElementsAre("b", "c"));
    // The newest goes, then a new one comes: it must not take the id a receiver already saw.
    ASSERT_TRUE(outbox.Remove({newest, 12345}));
    ASSERT_TRUE(outbox.Append("d"));
    // Say a, b and c had ids 1, 2 and 3. With c removed, a plain SQLite rowid would be the largest
    // one present plus one, which is 3 again; d must get 4 or more, so the highest id ever given
    // has to be remembered apart from the rows.
    EXPECT_GT(outbox.Oldest(2).back().id, newest);
    EXPECT_THAT(Payloads(outbox), ElementsAre("b", "d"));
}

TEST(Outbox, PastItsCapacityTheOldestGo) {
    TempDir dir;
    OutboxOpenResult opened = Outbox::Open(dir.File("analytics.sqlite3"), 3);
    ASSERT_TRUE(opened) << opened.error;
    // Appending to a full outbox still succeeds: "4" pushes out "1", and "5" pushes out "2".
    for (const char* p : {"1", "2", "3", "4", "5"}) ASSERT_TRUE(opened.outbox->Append(p));
    EXPECT_EQ(opened.outbox->Count(), 3u);
    EXPECT_THAT(Payloads(*opened.outbox), ElementsAre("3", "4", "5"));
}

TEST(Outbox, AFileThatIsNotAnOutboxIsRefusedAndLeftAsItWas) {
    TempDir dir;
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*make)(const fs::path&);
        const char* reason;
    };
    const Case cases[] = {
        {"garbage",
         [](const fs::path& f) {
             std::string bytes;
             // A fixed formula gives the same bytes on each run. The first is 0, so the file
             // cannot begin with the header text of an SQLite database.
             for (int i = 0; i < 8192; ++i) bytes.push_back(char((i * 7919) % 251));
             WriteFile(f, bytes);
         },
         "cannot open the event outbox"},
        {"preference store",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // This one is a valid SQLite database, so opening it as such works; only a look at
             // what it holds can tell that it is not an outbox, hence the different reason
             // expected.
             sqlite3_exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "not an event outbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir.File(std::string(c.name) + ".sqlite3");
        c.make(file);
        // Taken after the maker has closed the file and before Open touches it, so that the last
        // check notices even a single table or header byte written during the refused opening.
        const std::string before = ReadFile(file);
        OutboxOpenResult opened = Outbox::Open(file, 10);
        EXPECT_FALSE(opened);
        EXPECT_THAT(opened.error, HasSubstr(file.string()));
        EXPECT_THAT(opened.error, HasSubstr(c.reason));
        EXPECT_EQ(ReadFile(file), before);
    }
}
