// One copy of the game per data directory: an exclusive lock on a file in it, held for the
// process's life and carrying the holder's pid. The kernel drops the lock when the process ends,
// however it ends, so a killed copy never leaves a lock behind that blocks the next start.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class DataDirLock {
public:
    // The lock file inside the data directory.
    static constexpr std::string_view FILE_NAME = "sawfling.lock";

    ~DataDirLock(); // releases the lock
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    struct Result {
        std::unique_ptr<DataDirLock> lock; // null when another process holds it or on an error
        std::string error; // one line naming the directory and the running copy's pid
        explicit operator bool() const { return lock != nullptr; }
    };
    // Takes the lock of `dataDir` (which must exist) without waiting.
    [[nodiscard]] static Result Acquire(const std::filesystem::path& dataDir);

private:
    explicit DataDirLock(int fd) : _fd(fd) {}
    int _fd;
};
