// The file store across processes and against damaged or unusable files: what returned is on
// disk, and a file that cannot be used is reported and never touched.
#include "tests/support/TempDir.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsTransaction.h"
#include "engine/prefs/SqlitePrefsStore.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Runs `body` in a forked child and returns its pid; the child exits with `body`'s result.
template <class F>
pid_t Fork(F&& body) {
    pid_t pid = ::fork();
    // _exit ends the child without unwinding the parent's copied stack or running exit handlers,
    // so the test's own locals are not destroyed a second time and buffered test output is not
    // flushed twice. Locals of the body itself are destroyed when it returns.
    if (pid == 0) ::_exit(body());
    return pid;
}

// Folds both ways of ending into one int: the exit code if the child exited, the negated signal
// number if a signal killed it. The two cannot be confused, since exit codes are not negative.
int WaitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // Directory iteration has no defined order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SqlitePrefsStore, NextProcessReadsWhatTheLastWrote) {
    TempDir dir;
    fs::path file = dir.File("prefs.sqlite3");
    // The child's exit code says which step failed: 10 for the open, 11 for one of the writes.
    pid_t child = Fork([&] {
        auto opened = SqlitePrefsStore::Open(file);
        if (!opened) return 10;
        // The && chain stops at the first failing call. "gone" is written and then deleted so that
        // the next process can check that deletions reach the disk too.
        bool ok = opened.Get()->SetInt("TOTAL_COIN", 1234) &&
                  opened.Get()->SetFloat("volume", 0.75f) &&
                  opened.Get()->SetString("name", "saw") && opened.Get()->SetInt("gone", 1) &&
                  opened.Get()->DeleteKey("gone");
        return ok ? 0 : 11;
    });
    ASSERT_EQ(WaitExit(child), 0);

    auto opened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    EXPECT_EQ(opened.Get()->GetInt("TOTAL_COIN"), 1234);
    EXPECT_EQ(opened.Get()->GetFloat("volume"), 0.75f);
    EXPECT_EQ(opened.Get()->GetString("name"), "saw");
    EXPECT_FALSE(opened.Get()->HasKey("gone"));
}

// A new store is built under a name of its own and moved in complete; what a crash left under
// that name holds nothing and is built over.
TEST(SqlitePrefsStore, ANewStoreReplacesACrashsHalfBuiltOneAndComesInWal) {
    TempDir dir;
    fs::path file = dir.File("prefs.sqlite3");
    // Stands in for what an interrupted creation leaves. The content is not a valid database, so
    // the open below cannot succeed by adopting it.
    WriteFile(dir.File("prefs.sqlite3.new"), "half a database");
    {
        // The block closes the store before the file is examined through a separate connection.
        auto opened = SqlitePrefsStore::Open(file);
        ASSERT_TRUE(opened) << opened.ErrorMessage();
        EXPECT_THAT(FilesIn(dir.Path()), ::testing::Not(::testing::Contains("prefs.sqlite3.new")));
        ASSERT_TRUE(opened.Get()->SetInt("TOTAL_COIN", 7));
    }
    sqlite3* db = nullptr;
    // A plain SQLite connection, opened read-only, checks the file independently of the store. WAL
    // mode is recorded in the database file itself, so a new connection reports it.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // SQLite returns text as unsigned char, hence the cast.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    auto reopened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(reopened) << reopened.ErrorMessage();
    EXPECT_EQ(reopened.Get()->GetInt("TOTAL_COIN"), 7);
}

TEST(SqlitePrefsStore, KilledWriterLeavesTheLastReturnedWrite) {
    TempDir dir;
    fs::path file = dir.File("prefs.sqlite3");
    // The pipe is the record of which writes returned. The child sends a number after SetInt for
    // it has come back, so a number the parent reads stands for a write the store had accepted.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = Fork([&] {
        ::close(pipeFds[0]);
        auto opened = SqlitePrefsStore::Open(file);
        if (!opened) return 10;
        // Other keys in the stream so that pages are rewritten around the counter.
        for (int i = 1; i < 1'000'000; ++i) {
            if (!opened.Get()->SetInt("counter", i)) return 11;
            // An int is far below the size up to which pipe writes are atomic, so the parent does
            // not see half a number even when the child is killed.
            if (::write(pipeFds[1], &i, sizeof i) != sizeof i) return 12;
            opened.Get()->SetString("noise" + std::to_string(i % 50), std::string(i % 300, 'n'));
        }
        return 0;
    });
    ::close(pipeFds[1]);

    // Reads until 300 writes are reported, kills the child, then drains what was still in the
    // pipe, so that last is the final number reported. The drain ends because the parent has
    // closed its own write end; with that still open, the read would block forever.
    int last = 0, value = 0;
    while (last < 300 && ::read(pipeFds[0], &value, sizeof value) == sizeof value) last = value;
    ::kill(child, SIGKILL);
    while (::read(pipeFds[0], &value, sizeof value) == sizeof value) last = value;
    ::close(pipeFds[0]);
    // An exit code of 10, 11 or 12 would mean that the child stopped by itself before the kill.
    ASSERT_EQ(WaitExit(child), -SIGKILL);
    ASSERT_GE(last, 300);

    auto opened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    int stored = opened.Get()->GetInt("counter", -1);
    // The write in flight at the kill may or may not have landed; nothing earlier may be lost.
    EXPECT_GE(stored, last);
    // The child may die between SetInt returning and the pipe write. With 812 as the last number
    // reported, the file may hold 812 or 813, but not 814, because the child cannot go on before
    // reporting 813.
    EXPECT_LE(stored, last + 1);
}

// Fixtures for files that must be refused untouched.
struct BadFile {
    // Also becomes part of the test's name, so it must be made of letters, digits or underscores.
    const char* name;
    void (*make)(const fs::path& file);
    // Text that the error message must contain, so that each kind of file is refused for its own
    // reason.
    const char* reason;
};

// The bytes follow a fixed formula, so each run sees the same file. It begins 0, 138, 25, which
// cannot pass for the text header that opens a SQLite database.
void Garbage(const fs::path& file) {
    std::string bytes;
    for (int i = 0; i < 8192; ++i) bytes.push_back(char((i * 7919) % 251));
    WriteFile(file, bytes);
}
// The 2000 rows hold 128 hex characters each, over 250,000 bytes, so the file spans many pages.
// Cutting it in half keeps the header at the front, so it still looks like a database, but pages
// it refers to are gone.
void TruncatedDatabase(const fs::path& file) {
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(
            db,
            "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            "INSERT INTO prefs SELECT 'k' || i, 'string', hex(randomblob(64)) FROM n;",
            nullptr, nullptr, nullptr);
        // Closed before the cut, so that SQLite has finished with the file when its size is taken.
        sqlite3_close(db);
    }
    fs::resize_file(file, fs::file_size(file) / 2);
}
// A healthy database that belongs to something else: SQLite opens it without complaint, so the
// refusal has to come from looking at its tables.
void ForeignDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores (who TEXT, points INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class RefusedFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(RefusedFile, ErrorNamesTheFileAndLeavesItByteIdentical) {
    TempDir dir;
    fs::path file = dir.File("prefs.sqlite3");
    GetParam().make(file);
    std::string before = ReadFile(file);
    // Guards the comparison below: if the maker had produced nothing, an untouched empty file
    // would prove nothing.
    ASSERT_FALSE(before.empty());

    auto opened = SqlitePrefsStore::Open(file);
    EXPECT_FALSE(opened);
    EXPECT_THAT(opened.ErrorMessage(), HasSubstr(file.string()));
    EXPECT_THAT(opened.ErrorMessage(), HasSubstr(GetParam().reason));
    EXPECT_EQ(ReadFile(file), before);
    // The directory must hold this one file, so the refused open may not leave a journal, a WAL
    // file or a half-built store beside it.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"prefs.sqlite3"});
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFile,
                         ::testing::Values(BadFile{"Garbage", Garbage, "not a database"},
                                           BadFile{"Truncated", TruncatedDatabase, "malformed"},
                                           BadFile{"Foreign", ForeignDatabase,
                                                   "not a preference store"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePrefsStore, UnusablePathsErrorClearly) {
    TempDir dir;
    fs::create_directory(dir.File("adir"));
    EXPECT_THAT(SqlitePrefsStore::Open(dir.File("adir")).ErrorMessage(),
                HasSubstr("is a directory"));
    auto missing = SqlitePrefsStore::Open(dir.File("nowhere/prefs.sqlite3"));
    EXPECT_FALSE(missing);
    EXPECT_THAT(missing.ErrorMessage(), HasSubstr("directory does not exist"));
    // The failed open must not create the missing directory as a side effect.
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));

    // Root passes permission checks regardless of the bits, so the rest would fail there. The
    // checks above have already run by this point.
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    fs::path locked = dir.File("locked.sqlite3");
    // The result is a temporary, so the store is closed again at the end of this statement, before
    // the permissions change.
    ASSERT_TRUE(SqlitePrefsStore::Open(locked));
    fs::permissions(locked, fs::perms::none);
    auto noAccess = SqlitePrefsStore::Open(locked);
    EXPECT_FALSE(noAccess);
    EXPECT_THAT(noAccess.ErrorMessage(), HasSubstr(locked.string()));
    // A file that can be read but not written is refused at open, so the caller learns of it
    // before a first write is lost.
    fs::permissions(locked, fs::perms::owner_read);
    EXPECT_THAT(SqlitePrefsStore::Open(locked).ErrorMessage(), HasSubstr("read-only"));
}

TEST(SqlitePrefsStore, FailedWriteFailsTheStoreAndRefusesTheRest) {
    TempDir dir;
    fs::path file = dir.File("prefs.sqlite3");
    auto opened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    ASSERT_TRUE(opened.Get()->SetInt("coins", 5));
    // Another program wrecks the schema under the open store.
    sqlite3* other = nullptr;
    // A second connection drops the table while the store still holds the file open. The store
    // learns of it at its next write.
    sqlite3_open(file.c_str(), &other);
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE prefs", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Put in place after the setup, so it covers just the failing calls.
    CaptureLog log;
    EXPECT_FALSE(opened.Get()->SetInt("coins", 6));
    EXPECT_THAT(opened.Get()->Failure(), HasSubstr("\"coins\""));
    EXPECT_THAT(opened.Get()->Failure(), HasSubstr(file.string()));
    EXPECT_FALSE(opened.Get()->SetInt("other", 1));
    // The refused write to "other" must not replace the recorded cause, which still names the key
    // that failed first.
    EXPECT_THAT(opened.Get()->Failure(), HasSubstr("\"coins\""));
    // The store records the failure without logging an error itself; otherwise the same failure
    // would be reported twice.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << "the owner reports the failure, once";
}

// A disk that fills up under a running store (a file size limit stands in for it): the write
// that does not fit fails the store, the transaction it was part of leaves nothing behind, and
// the next start finds every transaction that committed before it.
TEST(SqlitePrefsStore, FullDiskKeepsEachTransactionWholeAndWhatCameBefore) {
    TempDir dir;
    fs::path file = dir.File("prefs.sqlite3");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The file size limit is set in the child because it applies to a whole process and the hard
    // limit could not be raised again. The parent stays free to reopen the file.
    pid_t child = Fork([&] {
        ::close(pipeFds[0]);
        auto opened = SqlitePrefsStore::Open(file);
        if (!opened || !opened.Get()->SetInt("coins", 0)) return 10;
        std::signal(SIGXFSZ, SIG_IGN); // the write gets EFBIG instead of the process dying
        // 64 KiB for any one file, set after the store has been created so that creation cannot be
        // what fails.
        rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
        PrefsStore& store = *opened.Get();
        // The 40 noise keys of 1500 bytes come to 60,000 bytes of values alone, close to the limit
        // of 65,536, so the writes run into it long before the loop ends.
        for (int i = 1; i < 100000; ++i) {
            PrefsTransaction purchase(store);
            // "coins" and "level" get the same number at the two ends of the transaction, with the
            // bulky write between them. If a transaction were applied in part, the two would
            // differ.
            store.SetInt("coins", i);
            store.SetString("noise" + std::to_string(i % 40),
                            std::string(1500, char('a' + i % 26)));
            store.SetInt("level", i);
            // The results of the single writes are ignored because a failed one makes Commit
            // return false.
            if (!purchase.Commit()) break;
            if (::write(pipeFds[1], &i, sizeof i) != sizeof i) return 12;
        }
        // Tells a real failure from a loop that ran to its end without meeting the limit.
        if (!store.Failed()) return 13;
        std::string failure = store.Failure();
        if (failure.find(file.string()) == std::string::npos) return 14;
        // Refused from now on, even the smallest write.
        if (store.SetInt("coins", -1)) return 15;
        return 0;
    });
    ::close(pipeFds[1]);
    int last = 0, value = 0;
    while (::read(pipeFds[0], &value, sizeof value) == sizeof value) last = value;
    ::close(pipeFds[0]);
    // Zero means that the child met the limit, that the failure named the file and that a later
    // write was refused.
    ASSERT_EQ(WaitExit(child), 0);
    ASSERT_GT(last, 0);

    auto opened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    // Equality holds here, unlike in the killed writer test, because the child reports each commit
    // before starting the next transaction. If round 30 is the last reported and round 31 fails,
    // both keys must read 30.
    EXPECT_EQ(opened.Get()->GetInt("coins", -1), last);
    EXPECT_EQ(opened.Get()->GetInt("level", -1), last);
}

// Values that no write of the store makes: refused at open with the file and the key named,
// and the file left as it was.
struct DamagedValue {
    const char* name;
    // Pasted unquoted into an INSERT statement, so text values carry their own SQL quotes.
    const char* row; // key, type, value as SQL
    // The key that the error must name. It repeats the first column of the row.
    const char* key;
};

class DamagedValueFile : public ::testing::TestWithParam<DamagedValue> {};

TEST_P(DamagedValueFile, IsRefusedNamingTheFileAndTheKey) {
    TempDir dir;
    fs::path file = dir.File("prefs.sqlite3");
    {
        auto opened = SqlitePrefsStore::Open(file);
        ASSERT_TRUE(opened) << opened.ErrorMessage();
        // The store makes the file and one sound row, so the schema is right and the bad row added
        // below is the sole reason for refusal.
        ASSERT_TRUE(opened.Get()->SetInt("PLAY_TIMES", 5));
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string sql = std::string("INSERT INTO prefs VALUES (") + GetParam().row + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    // Taken after the bad row is in and the connection is closed, so any difference later comes
    // from the store's own open.
    std::string before = ReadFile(file);

    auto opened = SqlitePrefsStore::Open(file);
    // No key is read before this point, so opening must itself check the stored rows.
    EXPECT_FALSE(opened);
    EXPECT_THAT(opened.ErrorMessage(), HasSubstr(file.string()));
    EXPECT_THAT(opened.ErrorMessage(), HasSubstr(std::string("\"") + GetParam().key + "\""));
    EXPECT_THAT(opened.ErrorMessage(), HasSubstr("damaged"));
    EXPECT_EQ(ReadFile(file), before);
}

// The int range is -2147483648 to 2147483647, so 3000000000 is well above it and -2147483649 is
// one below. '358' looks like a number but is stored as text, and 2.5 is a number but not a whole
// one. None may be converted, clamped or rounded into a value.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedValueFile,
    ::testing::Values(
        DamagedValue{"TextInAnInt", "'TOTAL_COIN', 'int', '358'", "TOTAL_COIN"},
        DamagedValue{"IntAboveTheRange", "'TOTAL_COIN', 'int', 3000000000", "TOTAL_COIN"},
        DamagedValue{"IntBelowTheRange", "'TOTAL_COIN', 'int', -2147483649", "TOTAL_COIN"},
        DamagedValue{"RealInAnInt", "'SPIN', 'int', 2.5", "SPIN"},
        DamagedValue{"BlobInAString", "'name', 'string', x'00ff'", "name"},
        DamagedValue{"TextInAFloat", "'volume', 'float', 'loud'", "volume"},
        DamagedValue{"NullInAnInt", "'FUEL', 'int', NULL", "FUEL"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
