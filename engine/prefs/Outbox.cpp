/*
 * Runs the queue on one SQLite connection with five statements prepared once in Open and reused by
 * every later call. Each operation on the records takes the mutex first, because the connection
 * and the values bound to its statements are shared. Append and Remove do their work inside
 * Db::Transaction, so they take effect whole or not at all, while Oldest and Count step their
 * query directly. Failed writes are logged here and reported to the caller as false.
 */
#include "engine/prefs/Outbox.h"

#include "engine/core/Log.h"
#include "engine/prefs/detail/Sqlite.h"

#include <optional>

namespace fs = std::filesystem;
using namespace sqlite_detail;

namespace {
// AUTOINCREMENT: an id is never handed out twice, even after the newest records were removed,
// so a receiver can tell a resent record from a new one.
constexpr const char* CREATE_TABLE = "CREATE TABLE outbox ("
                                     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "payload TEXT NOT NULL)";
constexpr const char* SQL_INSERT = "INSERT INTO outbox (payload) VALUES (?1)";
// Everything more than `?1` ids below the newest. Records leave oldest first, so the ids held
// are nearly contiguous and this keeps at most the newest `?1`; unlike an OFFSET it costs one
// index lookup, not a walk over the whole outbox, on every append.
constexpr const char* SQL_TRIM = "DELETE FROM outbox WHERE id <= (SELECT max(id) FROM outbox) - ?1";
constexpr const char* SQL_OLDEST = "SELECT id, payload FROM outbox ORDER BY id LIMIT ?1";
constexpr const char* SQL_REMOVE = "DELETE FROM outbox WHERE id = ?1";
constexpr const char* SQL_COUNT = "SELECT count(*) FROM outbox";

// The outbox has its own lock, so SQLite's per-connection mutex is not needed.
const DatabaseKind OUTBOX = {.name = "event outbox",
                             .table = "outbox",
                             .columns = "id,payload",
                             .foreign = "it is an SQLite database but not an event outbox",
                             .writes = "appends",
                             .createTable = CREATE_TABLE,
                             .openFlags = SQLITE_OPEN_NOMUTEX};
} // namespace

// Owns the connection and its statements. Open fills it in stages, so it may be destroyed with
// some members still null.
struct Outbox::Db {
    sqlite3* conn = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* trim = nullptr;
    sqlite3_stmt* oldest = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* count = nullptr;

    ~Db() {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones. Both calls accept null, which covers an Open that stopped halfway.
        for (sqlite3_stmt* s : {insert, trim, oldest, remove, count}) sqlite3_finalize(s);
        sqlite3_close(conn);
    }

    // Runs a statement that returns no rows; anything but SQLITE_DONE counts as a failure.
    bool Step(sqlite3_stmt* stmt) {
        StatementUse use{stmt};
        return sqlite3_step(stmt) == SQLITE_DONE;
    }

    // Runs `body` inside one transaction; a failure rolls everything back.
    template <class F>
    bool Transaction(F&& body, std::string& error) {
        // IMMEDIATE takes the write lock at the start, so a database locked by another writer
        // fails here and not partway through the body.
        if (!Execute(conn, "BEGIN IMMEDIATE", error)) return false;
        if (!body()) {
            // Read before the rollback, whose own result would replace the connection's message.
            error = ConnectionError(conn);
            std::string ignored;
            Execute(conn, "ROLLBACK", ignored);
            return false;
        }
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail, so
        // it is rolled back. The comma operator makes the result false whatever the rollback
        // returns.
        return Execute(conn, "COMMIT", error) || (Execute(conn, "ROLLBACK", error), false);
    }
};

OutboxOpenResult Outbox::Open(const fs::path& file, size_t capacity) {
    auto db = std::make_unique<Db>();
    bool empty = false;
    if (auto error = OpenChecked(OUTBOX, file, db->conn, empty)) return {nullptr, *error};
    // Needs the connection and the `empty` flag that OpenChecked has just set. Any early return
    // from here on destroys `db`, which closes the connection.
    if (auto error = PrepareForWrites(OUTBOX, file, db->conn, empty)) return {nullptr, *error};

    for (auto [sql, stmt] : {std::pair{SQL_INSERT, &db->insert}, std::pair{SQL_TRIM, &db->trim},
                             std::pair{SQL_OLDEST, &db->oldest}, std::pair{SQL_REMOVE, &db->remove},
                             std::pair{SQL_COUNT, &db->count}}) {
        // The persistent flag tells SQLite that the statement will be kept for long and reused
        // often.
        if (sqlite3_prepare_v3(db->conn, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) !=
            SQLITE_OK)
            return {nullptr, OpenError(OUTBOX, file, ConnectionError(db->conn))};
    }
    // Plain `new`, because the constructor is private and std::make_unique could not reach it.
    return {std::unique_ptr<Outbox>(new Outbox(file, capacity, std::move(db))), {}};
}

Outbox::Outbox(fs::path path, size_t capacity, std::unique_ptr<Db> db)
    : _path(std::move(path)), _capacity(capacity), _db(std::move(db)) {}

// Defined here, where Db is a complete type, as the unique_ptr needs that to delete it.
Outbox::~Outbox() = default;

bool Outbox::Append(std::string_view payload) {
    std::lock_guard lock(_mutex);
    std::string error;
    bool ok = _db->Transaction(
        [&] {
            sqlite3_bind_text(_db->insert, 1, payload.data(), static_cast<int>(payload.size()),
                              SQLITE_TRANSIENT);
            if (!_db->Step(_db->insert)) return false;
            // With capacity 3 and a newest id of 10, ids up to 7 go and 8, 9 and 10 stay. The
            // insert must come first, so that the new record is the newest id.
            sqlite3_bind_int64(_db->trim, 1, static_cast<sqlite3_int64>(_capacity));
            return _db->Step(_db->trim);
        },
        error);
    if (!ok) Log::Error("cannot add an event to " + _path.string() + ": " + error);
    return ok;
}

std::vector<OutboxRecord> Outbox::Oldest(size_t limit) const {
    std::lock_guard lock(_mutex);
    std::vector<OutboxRecord> records;
    StatementUse use{_db->oldest};
    sqlite3_bind_int64(_db->oldest, 1, static_cast<sqlite3_int64>(limit));
    int rc;
    while ((rc = sqlite3_step(_db->oldest)) == SQLITE_ROW) {
        // The text is fetched before its byte count, so the count is that of the UTF-8 form. The
        // pointer lasts only until the next step, hence the copy into a string.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_db->oldest, 1));
        records.push_back(
            {sqlite3_column_int64(_db->oldest, 0),
             text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(_db->oldest, 1)))
                  : std::string()});
    }
    // The records read before an error are still returned.
    if (rc != SQLITE_DONE)
        Log::Error("cannot read events from " + _path.string() + ": " + ConnectionError(_db->conn));
    return records;
}

bool Outbox::Remove(const std::vector<int64_t>& ids) {
    if (ids.empty()) return true;
    std::lock_guard lock(_mutex);
    std::string error;
    bool ok = _db->Transaction(
        [&] {
            for (int64_t id : ids) {
                sqlite3_bind_int64(_db->remove, 1, id);
                // Deleting an id that is not there also ends in SQLITE_DONE. A real failure stops
                // the loop, and the rollback brings back the ids already deleted.
                if (!_db->Step(_db->remove)) return false;
            }
            return true;
        },
        error);
    if (!ok) Log::Error("cannot remove sent events from " + _path.string() + ": " + error);
    return ok;
}

size_t Outbox::Count() const {
    std::lock_guard lock(_mutex);
    StatementUse use{_db->count};
    // count(*) yields one row even for an empty table, so no row means the read failed, which is
    // reported as 0.
    if (sqlite3_step(_db->count) != SQLITE_ROW) return 0;
    return static_cast<size_t>(sqlite3_column_int64(_db->count, 0));
}
