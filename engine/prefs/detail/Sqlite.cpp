#include "engine/prefs/detail/Sqlite.h"

#include <cstring>

namespace sqlite_detail {

std::string ConnectionError(sqlite3* db) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    if (db)
        if (int err = sqlite3_system_errno(db); err != 0)
            message += std::string(" (") + std::strerror(err) + ")";
    return message;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

namespace {
// Steps a prepared statement once for its first column, then finalizes it.
std::optional<std::string> FirstText(sqlite3* db, sqlite3_stmt* stmt, std::string& error) {
    std::string result;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (auto* text = sqlite3_column_text(stmt, 0)) result = reinterpret_cast<const char*>(text);
    } else if (rc != SQLITE_DONE) {
        error = ConnectionError(db);
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    sqlite3_finalize(stmt);
    return result;
}
} // namespace

std::optional<std::string> QueryText(sqlite3* db, const char* sql, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = ConnectionError(db);
        return std::nullopt;
    }
    return FirstText(db, stmt, error);
}

bool Execute(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The connection's error carries the system's reason too, which exec's message leaves out.
    error = ConnectionError(db);
    sqlite3_free(message);
    return false;
}

std::optional<std::string> CheckSchema(sqlite3* db, std::string_view table,
                                       std::string_view columns, std::string_view foreign,
                                       bool& empty) {
    std::string error;
    auto objects = QueryText(db, "SELECT count(*) FROM sqlite_schema", error);
    if (!objects) return error;
    empty = *objects == "0";
    if (empty) return std::nullopt;
    // The table's name is bound, so the query text never changes.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT group_concat(name, ',') FROM "
                           "(SELECT name FROM pragma_table_info(?1) ORDER BY name)",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return ConnectionError(db);
    BindText(stmt, 1, table);
    auto found = FirstText(db, stmt, error);
    if (!found) return error;
    if (*found != columns) return std::string(foreign);
    return std::nullopt;
}

} // namespace sqlite_detail
