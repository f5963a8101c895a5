// The preference store on one SQLite file (WAL journal, synchronous=FULL): a write that returned
// survives a crash or kill of the process. An existing file that is not a sound preference store
// is reported and left exactly as it was; so is one with a value not of its own type or outside its
// type's range (an int row holding text, or 3000000000). One store serves one thread (the main
// thread): its prepared statements are shared between calls.
#pragma once

#include "engine/core/Result.h"
#include "engine/prefs/PrefsStore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class SqlitePrefsStore;
struct sqlite3_stmt;

// The error names the file and the reason.
using PrefsOpenResult = Result<std::unique_ptr<SqlitePrefsStore>>;

class SqlitePrefsStore final : public PrefsStore {
public:
    // The file name inside the data directory.
    static constexpr std::string_view FILE_NAME = "prefs.sqlite3";

    // Opens `file`, creating it only when it does not exist (its directory must). A corrupt,
    // foreign, unreadable or read-only file gives an error and is never changed.
    static PrefsOpenResult Open(const std::filesystem::path& file);

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    int GetInt(std::string_view key, int fallback = 0) const override;
    float GetFloat(std::string_view key, float fallback = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
    bool SetInt(std::string_view key, int value) override;
    bool SetFloat(std::string_view key, float value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;

    const std::filesystem::path& Path() const { return _path; }

protected:
    bool BeginWrites() override;
    bool CommitWrites() override;
    void RollbackWrites() override;

private:
    struct Db; // the connection and its prepared statements
    SqlitePrefsStore(std::filesystem::path path, std::unique_ptr<Db> db);
    // Positions the read statement on `key`'s row and gives the value's storage class; empty
    // for a missing key and, after Fail, for a damaged value or a failed read.
    std::optional<int> Read(std::string_view key, std::string_view type) const;
    bool Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key);

    std::filesystem::path _path;
    std::unique_ptr<Db> _db;
};
