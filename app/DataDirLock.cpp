#include "app/DataDirLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The pid the holder wrote, or empty while it is still being written.
std::string ReadHolder(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pid.push_back(text[i]);
    return pid;
}
} // namespace

DataDirLock::~DataDirLock() { ::close(_fd); }

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / FILE_NAME;
    // Close-on-exec: a child the game starts must not keep the directory locked after it ends.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {nullptr, "cannot lock the data directory " + dataDir.string() + ": " +
                             file.string() + ": " + std::strerror(errno)};
    // flock belongs to the open file, so it is held until this descriptor closes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        std::string error;
        if (err == EWOULDBLOCK) {
            std::string pid = ReadHolder(fd);
            error = "the data directory " + dataDir.string() +
                    " is in use by another copy of sawfling (pid " +
                    (pid.empty() ? std::string("unknown") : pid) + "); only one may run on it";
        } else {
            error =
                "cannot lock the data directory " + dataDir.string() + ": " + std::strerror(err);
        }
        ::close(fd);
        return {nullptr, error};
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        std::string error = "cannot lock the data directory " + dataDir.string() + ": " +
                            file.string() + ": " + std::strerror(errno);
        ::close(fd);
        return {nullptr, error};
    }
    return {std::unique_ptr<DataDirLock>(new DataDirLock(fd)), {}};
}
