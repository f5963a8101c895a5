// SQLite helpers shared by the preference store and the event outbox: connection errors, one-off
// queries and statements, and the check that tells an empty database from ours or a foreign one.
// Internal to engine/prefs; nothing outside it includes SQLite.
#pragma once

#include <sqlite3.h>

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

} // namespace sqlite_detail
