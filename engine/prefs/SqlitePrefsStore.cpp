/*
 * Keeps preferences in one SQLite table, a row per key with a type tag beside the value. Open
 * checks the file with reads first, then makes it ready for writes and prepares the four
 * statements that later calls share. A getter holds a StatementUse, lets Read find and check the
 * row, and takes the value from the same positioned statement. Setters bind their parameters and
 * go through Write, which refuses once the store has failed. Errors after opening are recorded
 * with Fail, so a single one stops the writes that follow.
 */
#include "engine/prefs/SqlitePrefsStore.h"

#include "engine/prefs/detail/Sqlite.h"

#include <cmath>
#include <limits>
#include <optional>

namespace fs = std::filesystem;
using namespace sqlite_detail;

namespace {
// Type tags in the `type` column; a value must be of its row's type.
constexpr std::string_view TYPE_INT = "int";
constexpr std::string_view TYPE_FLOAT = "float";
constexpr std::string_view TYPE_STRING = "string";

// `value` has no declared type so SQLite keeps each value exactly as bound (no affinity).
constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')), "
    "value) WITHOUT ROWID";
constexpr const char* SQL_GET = "SELECT type, value FROM prefs WHERE key = ?1";
// The upsert replaces the tag together with the value, so a key saved as int and later set as
// float becomes a sound float row, not a mismatch.
constexpr const char* SQL_SET =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* SQL_HAS = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* SQL_DELETE = "DELETE FROM prefs WHERE key = ?1";

// `columns` must stay in step with CREATE_TABLE, because opening compares it as text with the
// sorted names found in the file.
const DatabaseKind PREFS = {.name = "preference store",
                            .table = "prefs",
                            .columns = "key,type,value",
                            .foreign = "it is an SQLite database but not a preference store",
                            .writes = "writes",
                            .createTable = CREATE_TABLE,
                            .openFlags = 0};

// What is wrong with a stored value of type tag `type` whose SQLite storage class is
// `storage` (an SQLITE_* type); empty when it is sound. A bound NaN is stored as NULL.
std::string ValueProblem(std::string_view type, int storage, sqlite3_int64 integer) {
    if (type == TYPE_INT) {
        if (storage != SQLITE_INTEGER) return "it is not an integer";
        // SQLite integers have 64 bits, so the range is checked before a getter casts: with a
        // 32-bit int, 2147483647 passes and 2147483648 is reported instead of wrapping.
        if (integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
            return "it is out of the int range";
        return {};
    }
    if (type == TYPE_FLOAT)
        return storage == SQLITE_FLOAT || storage == SQLITE_NULL ? std::string()
                                                                 : "it is not a float";
    if (type == TYPE_STRING) return storage == SQLITE_TEXT ? std::string() : "it is not text";
    return "its type is unknown";
}

std::string Damaged(const fs::path& file, std::string_view key, std::string_view why) {
    return "the preference store " + file.string() + " is damaged: the value of \"" +
           std::string(key) + "\" cannot be used (" + std::string(why) +
           "); the file was left unchanged";
}

// Every row must hold a value of its own type in its type's range; the first that does not
// names the damage.
std::optional<std::string> CheckRows(sqlite3* db, const fs::path& file) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return ConnectionError(db);
    std::optional<std::string> problem;
    int rc;
    // `problem` is tested before stepping, so the scan stops at the first bad row.
    while (!problem && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = [&](int column) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                     : std::string();
        };
        std::string why =
            ValueProblem(text(1), sqlite3_column_type(stmt, 2), sqlite3_column_int64(stmt, 2));
        if (!why.empty()) problem = Damaged(file, text(0), why);
    }
    // A scan that ends on anything but SQLITE_DONE has not seen every row, so it counts as an
    // error and not as a sound file.
    if (!problem && rc != SQLITE_DONE) problem = ConnectionError(db);
    sqlite3_finalize(stmt);
    return problem;
}
} // namespace

struct SqlitePrefsStore::Db {
    sqlite3* conn = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;

    ~Db() {
        // Statements go before the connection, since sqlite3_close refuses with SQLITE_BUSY while
        // one is unfinalized. Both calls accept null, so this also cleans up after an Open that
        // stopped halfway.
        for (sqlite3_stmt* s : {get, set, has, del}) sqlite3_finalize(s);
        sqlite3_close(conn);
    }

    // The row of `key`, if any: its type tag and the statement positioned on it (value column 1).
    // The caller's StatementUse must outlive the read of the value. A read that fails is
    // returned as an error, never as a missing key.
    bool Find(std::string_view key, std::string_view& type, std::string& error) {
        BindText(get, 1, key);
        int rc = sqlite3_step(get);
        if (rc == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get, 0));
            // The view points into the statement's own memory and is valid until its next step or
            // reset.
            type = text ? std::string_view(text, sqlite3_column_bytes(get, 0)) : "";
            return true;
        }
        if (rc != SQLITE_DONE) error = ConnectionError(conn);
        return false;
    }

    // Empty when `stmt` ran to its end, else the reason.
    std::string Run(sqlite3_stmt* stmt) {
        StatementUse use{stmt};
        // The error text is built before `use` resets the statement, because the return value is
        // evaluated ahead of local destructors.
        return sqlite3_step(stmt) == SQLITE_DONE ? std::string() : ConnectionError(conn);
    }
};

PrefsOpenResult SqlitePrefsStore::Open(const fs::path& file) {
    auto db = std::make_unique<Db>();
    bool empty = false;
    if (auto error = OpenChecked(PREFS, file, db->conn, empty)) return Error{*error};
    // Rows are checked before PrepareForWrites, which may switch the journal mode and so write to
    // the file. An empty database has no table to scan yet.
    if (!empty)
        if (auto damage = CheckRows(db->conn, file)) return Error{*damage};
    if (auto error = PrepareForWrites(PREFS, file, db->conn, empty)) return Error{*error};

    // Preparing needs the table, which PrepareForWrites creates in an empty database, so this step
    // comes last. On an error return, `db` releases the statements made so far and the connection.
    for (auto [sql, stmt] : {std::pair{SQL_GET, &db->get}, std::pair{SQL_SET, &db->set},
                             std::pair{SQL_HAS, &db->has}, std::pair{SQL_DELETE, &db->del}}) {
        if (sqlite3_prepare_v3(db->conn, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) !=
            SQLITE_OK)
            return Error{OpenError(PREFS, file, ConnectionError(db->conn))};
    }
    return std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(file, std::move(db)));
}

SqlitePrefsStore::SqlitePrefsStore(fs::path path, std::unique_ptr<Db> db)
    : _path(std::move(path)), _db(std::move(db)) {}

SqlitePrefsStore::~SqlitePrefsStore() = default;

std::optional<int> SqlitePrefsStore::Read(std::string_view key, std::string_view type) const {
    std::string_view found;
    std::string error;
    if (!_db->Find(key, found, error)) {
        // With `error` empty the key is simply missing: the store stays sound and the getter gives
        // its fallback.
        if (!error.empty())
            Fail("cannot read preference \"" + std::string(key) + "\" from " + _path.string() +
                 ": " + error);
        return std::nullopt;
    }
    // The storage class is taken before the integer is read, as a column read may convert the
    // value and leave its reported type undefined.
    const int storage = sqlite3_column_type(_db->get, 1);
    // A tag mismatch is settled before the value is looked at: an int row read through GetFloat
    // gives "it is stored as int and read as float".
    std::string why =
        found != type
            ? "it is stored as " + std::string(found) + " and read as " + std::string(type)
            : ValueProblem(found, storage, sqlite3_column_int64(_db->get, 1));
    if (!why.empty()) {
        Fail(Damaged(_path, key, why));
        return std::nullopt;
    }
    return storage;
}

int SqlitePrefsStore::GetInt(std::string_view key, int fallback) const {
    // Declared ahead of Read so the row stays positioned until the value is copied out; GetFloat
    // and GetString depend on the same order.
    StatementUse use{_db->get};
    if (!Read(key, TYPE_INT)) return fallback;
    return static_cast<int>(sqlite3_column_int64(_db->get, 1));
}

float SqlitePrefsStore::GetFloat(std::string_view key, float fallback) const {
    StatementUse use{_db->get};
    std::optional<int> storage = Read(key, TYPE_FLOAT);
    if (!storage) return fallback;
    if (*storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    // SetFloat's widening to double is exact, so narrowing returns the same float: 0.1f is stored
    // as about 0.10000000149 and reads back as 0.1f.
    return static_cast<float>(sqlite3_column_double(_db->get, 1));
}

std::string SqlitePrefsStore::GetString(std::string_view key, std::string_view fallback) const {
    StatementUse use{_db->get};
    if (!Read(key, TYPE_STRING)) return std::string(fallback);
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_db->get, 1));
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(_db->get, 1)));
}

bool SqlitePrefsStore::Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    // The caller has already bound its parameters. Run would clear them on its way out, so a
    // refusal has to do it here.
    if (Failed()) {
        sqlite3_clear_bindings(stmt);
        return false;
    }
    std::string error = _db->Run(stmt);
    if (error.empty()) return true;
    Fail("cannot " + std::string(what) + " preference \"" + std::string(key) + "\" in " +
         _path.string() + ": " + error);
    return false;
}

bool SqlitePrefsStore::SetInt(std::string_view key, int value) {
    BindText(_db->set, 1, key);
    BindText(_db->set, 2, TYPE_INT);
    sqlite3_bind_int64(_db->set, 3, value);
    return Write(_db->set, "save", key);
}

bool SqlitePrefsStore::SetFloat(std::string_view key, float value) {
    BindText(_db->set, 1, key);
    BindText(_db->set, 2, TYPE_FLOAT);
    sqlite3_bind_double(_db->set, 3, static_cast<double>(value));
    return Write(_db->set, "save", key);
}

bool SqlitePrefsStore::SetString(std::string_view key, std::string_view value) {
    BindText(_db->set, 1, key);
    BindText(_db->set, 2, TYPE_STRING);
    BindText(_db->set, 3, value);
    return Write(_db->set, "save", key);
}

bool SqlitePrefsStore::HasKey(std::string_view key) const {
    StatementUse use{_db->has};
    BindText(_db->has, 1, key);
    // Just the row's presence counts: a value with a wrong type still gives true, while a failed
    // read gives false after Fail.
    int rc = sqlite3_step(_db->has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail("cannot read preference \"" + std::string(key) + "\" from " + _path.string() + ": " +
             ConnectionError(_db->conn));
    return rc == SQLITE_ROW;
}

bool SqlitePrefsStore::DeleteKey(std::string_view key) {
    BindText(_db->del, 1, key);
    // DELETE ends with SQLITE_DONE even when no row matched, which is what makes deleting a
    // missing key succeed.
    return Write(_db->del, "delete", key);
}

bool SqlitePrefsStore::BeginWrites() {
    // No transaction is opened on a failed store. PrefsTransaction::Commit then sees the failure
    // and skips CommitWrites.
    if (Failed()) return false;
    // IMMEDIATE takes the write lock now, so the commit cannot meet a busy writer halfway.
    std::string error;
    if (Execute(_db->conn, "BEGIN IMMEDIATE", error)) return true;
    Fail("cannot begin a transaction in " + _path.string() + ": " + error);
    return false;
}

bool SqlitePrefsStore::CommitWrites() {
    std::string error;
    // A failed COMMIT can leave the transaction open, so PrefsTransaction::Commit follows a false
    // result with RollbackWrites.
    if (Execute(_db->conn, "COMMIT", error)) return true;
    Fail("cannot save to " + _path.string() + ": " + error);
    return false;
}

// Autocommit is on whenever no transaction is open, so after a BeginWrites that failed there is
// nothing to undo and no second error.
void SqlitePrefsStore::RollbackWrites() {
    // SQLite may have rolled back already (after a full disk, say).
    if (sqlite3_get_autocommit(_db->conn)) return;
    std::string error;
    if (!Execute(_db->conn, "ROLLBACK", error))
        Fail("cannot roll back a transaction in " + _path.string() + ": " + error);
}
