// SQLite helpers shared by the preference store and the event outbox: opening one of our files
// safely, connection errors, one-off queries and statements, and the check that tells an empty
// database from ours or a foreign one. Internal to engine/prefs; nothing outside includes SQLite.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sqlite_detail {

// The connection's last error, with the system's reason when there is one (no space left, say).
std::string ConnectionError(sqlite3* db);

void BindText(sqlite3_stmt* stmt, int index, std::string_view text);

// Resets a statement after use so it holds no read lock between calls.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Runs a pragma or query and returns its first column of the first row ("" when no row).
std::optional<std::string> QueryText(sqlite3* db, const char* sql, std::string& error);

// Runs `sql`; on failure `error` holds the connection's error.
bool Execute(sqlite3* db, const char* sql, std::string& error);

// The error, if any, of a database that is neither empty nor holds `table` with exactly
// `columns` (their names sorted, comma-separated); `foreign` is the reason given for that case.
// `empty` tells whether the database holds nothing yet.
std::optional<std::string> CheckSchema(sqlite3* db, std::string_view table,
                                       std::string_view columns, std::string_view foreign,
                                       bool& empty);

// One of our database files: how messages name it and the one table it holds.
struct DatabaseKind {
    std::string_view name;    // "cannot open the <name> <file>: ..."
    std::string_view table;   // its table, created in an empty database by `createTable`
    std::string_view columns; // the table's column names, sorted, comma-separated
    std::string_view foreign; // the reason given for a database that is not ours
    std::string_view writes;  // what stays durable when WAL is unavailable ("writes")
    const char* createTable;
    int openFlags; // added to the read-write open
};

// "cannot open the <name> <file>: <reason>", saying the file was left alone when it exists.
std::string OpenError(const DatabaseKind& kind, const std::filesystem::path& file,
                      std::string_view reason, bool exists = true);

// Opens `file` read-write, creating it only when nothing is there, and checks with reads only
// that it is sound and ours (or empty). Returns the OpenError message on failure. `conn` is set
// whenever SQLite made a connection, so the caller closes it either way.
std::optional<std::string> OpenChecked(const DatabaseKind& kind, const std::filesystem::path& file,
                                       sqlite3*& conn, bool& empty);

// Turns on WAL (warning when the file system refuses it) and full syncs, and creates the table
// in an empty database. Returns the OpenError message on failure.
std::optional<std::string> PrepareForWrites(const DatabaseKind& kind,
                                            const std::filesystem::path& file, sqlite3* conn,
                                            bool empty);

} // namespace sqlite_detail
