/*
 * Locates the running executable and, from its folder, the first data folder that exists.
 */
#include "app/GameDataDir.h"

#include <system_error>

namespace fs = std::filesystem;

Result<fs::path> ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Error{"cannot find the executable through /proc/self/exe: " + ec.message()};
    return exe.parent_path();
}

GameDataDir FindGameData(const fs::path& exeDir, const fs::path& installedRelative) {
    GameDataDir found;
    for (const fs::path& candidate : {exeDir / installedRelative, exeDir / "data"}) {
        found.tried.push_back(candidate.lexically_normal());
        std::error_code ec;
        // The loop goes on after a hit so that `tried` lists both candidates; the empty test keeps
        // the first hit from being replaced.
        if (found.dir.empty() && fs::is_directory(found.tried.back(), ec))
            found.dir = found.tried.back();
    }
    return found;
}
