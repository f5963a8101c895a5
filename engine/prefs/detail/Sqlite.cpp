#include "engine/prefs/detail/Sqlite.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

namespace sqlite_detail {

namespace {
// Another process may hold the write lock for a moment (a second copy of the game, a backup).
constexpr int BUSY_TIMEOUT_MS = 5000;
} // namespace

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

std::string OpenError(const DatabaseKind& kind, const fs::path& file, std::string_view reason,
                      bool exists) {
    return "cannot open the " + std::string(kind.name) + " " + file.string() + ": " +
           std::string(reason) + (exists ? " (the file was left unchanged)" : "");
}

namespace {
// The folder a store's file sits in; "." for a bare name.
fs::path DirectoryOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

std::string SystemError(const std::string& what) {
    return what + " (" + std::strerror(errno) + ")";
}

// Flushes a file or directory to the disk through a descriptor of its own.
bool SyncPath(const fs::path& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot open " + path.string() + " to sync it");
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced) error = SystemError("cannot sync " + path.string());
    ::close(fd);
    return synced;
}

enum class Fresh { Made, Unsupported, Failed };

// A new database is built whole beside `file`, unsynced, then synced once and moved into place
// in one step that never replaces anything, so `file` only ever names a complete database with
// its table and WAL on: two syncs (the file's, the directory's) instead of the dozen a rollback
// journal and then the WAL take to make the same database in place. A crash midway leaves no
// `file`, and the next start builds it again.
Fresh MakeFresh(const DatabaseKind& kind, const fs::path& file, std::string& error) {
    fs::path building = file;
    building += ".new";
    std::error_code ec;
    fs::remove(building, ec); // a crash's leftover holds nothing of value
    sqlite3* conn = nullptr;
    bool built = sqlite3_open_v2(building.c_str(), &conn,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                     SQLITE_OPEN_EXRESCODE | kind.openFlags,
                                 nullptr) == SQLITE_OK &&
                 Execute(conn, "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF", error) &&
                 Execute(conn, kind.createTable, error);
    std::optional<std::string> mode;
    if (built) mode = QueryText(conn, "PRAGMA journal_mode = WAL", error);
    if (built && !mode) built = false;
    if (!built && error.empty()) error = ConnectionError(conn);
    // Closing the last connection folds the WAL in and removes it and its index.
    if (sqlite3_close(conn) != SQLITE_OK && built) {
        built = false;
        error = "cannot close " + building.string();
    }
    if (!built || *mode != "wal") {
        fs::remove(building, ec);
        // A file system without WAL gets the database made in place, with its warning.
        return built ? Fresh::Unsupported : Fresh::Failed;
    }
    if (!SyncPath(building, O_RDWR, error)) {
        fs::remove(building, ec);
        return Fresh::Failed;
    }
    if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
        const int why = errno;
        fs::remove(building, ec);
        if (why == EINVAL || why == ENOSYS) return Fresh::Unsupported;
        errno = why;
        error = SystemError("cannot move " + building.string() + " into place");
        return Fresh::Failed;
    }
    return SyncPath(DirectoryOf(file), O_RDONLY | O_DIRECTORY, error) ? Fresh::Made : Fresh::Failed;
}
} // namespace

std::optional<std::string> OpenChecked(const DatabaseKind& kind, const fs::path& file,
                                       sqlite3*& conn, bool& empty) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    bool exists = fs::exists(status);
    if (exists && fs::is_directory(status))
        return OpenError(kind, file, "it is a directory", false);
    if (exists && !fs::is_regular_file(status))
        return OpenError(kind, file, "it is not a regular file");
    if (!exists && ec && ec != std::errc::no_such_file_or_directory)
        return OpenError(kind, file, ec.message(), false);

    if (!exists) {
        if (!fs::is_directory(DirectoryOf(file)))
            return OpenError(kind, file, "its directory does not exist", false);
        std::string error;
        switch (MakeFresh(kind, file, error)) {
        case Fresh::Made: exists = true; break;
        case Fresh::Unsupported: break;
        case Fresh::Failed: return OpenError(kind, file, error, false);
        }
    }

    // Never create over something that is there: an existing file is opened read-write only.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | kind.openFlags |
                (exists ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &conn, flags, nullptr) != SQLITE_OK) {
        std::string reason = ConnectionError(conn);
        if (!exists && !fs::is_directory(DirectoryOf(file)))
            reason = "its directory does not exist";
        return OpenError(kind, file, reason, exists);
    }
    // SQLite quietly falls back to read-only; every later write would then fail.
    if (sqlite3_db_readonly(conn, "main") == 1) return OpenError(kind, file, "it is read-only");
    sqlite3_busy_timeout(conn, BUSY_TIMEOUT_MS);

    // Reads only, so a damaged or foreign file is reported before anything is written to it.
    std::string error;
    auto check = QueryText(conn, "PRAGMA quick_check", error);
    if (!check) return OpenError(kind, file, error);
    if (*check != "ok") return OpenError(kind, file, "the database is damaged: " + *check);
    if (auto schemaError = CheckSchema(conn, kind.table, kind.columns, kind.foreign, empty))
        return OpenError(kind, file, *schemaError);
    return std::nullopt;
}

std::optional<std::string> PrepareForWrites(const DatabaseKind& kind, const fs::path& file,
                                            sqlite3* conn, bool empty) {
    std::string error;
    auto mode = QueryText(conn, "PRAGMA journal_mode = WAL", error);
    if (!mode) return OpenError(kind, file, error);
    if (*mode != "wal")
        Log::Warning(std::string(kind.name) + " " + file.string() + " keeps the " + *mode +
                     " journal (WAL unavailable); " + std::string(kind.writes) + " stay durable");
    if (!Execute(conn, "PRAGMA synchronous = FULL", error) ||
        (empty && !Execute(conn, kind.createTable, error)))
        return OpenError(kind, file, error);
    return std::nullopt;
}

} // namespace sqlite_detail
