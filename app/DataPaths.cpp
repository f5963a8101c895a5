/*
 * Turns the --data-dir flag and the environment into the paths for save data, settings and state,
 * then makes the data and state directories on request. ResolveDataPaths yields the DataPaths that
 * CreateDataDirs takes, and both stop at the first failure and hand back its message. The folder
 * of the settings file is not made here.
 */
#include "app/DataPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {
constexpr const char* APP_DIR = "sawfling";

// $<var>/sawfling when the variable holds an absolute path, else ~/<fallback>/sawfling.
std::optional<fs::path> XdgDir(const EnvLookup& env, const char* var, const char* homeFallback,
                               std::string& error) {
    const char* value = env(var);
    if (value && *value && fs::path(value).is_absolute()) return fs::path(value) / APP_DIR;
    const char* home = env("HOME");
    if (!home || !*home || !fs::path(home).is_absolute()) {
        error = std::string("cannot locate the ") + var +
                " directory: neither it nor HOME is set to an absolute path";
        return std::nullopt;
    }
    return fs::path(home) / homeFallback / APP_DIR;
}

// Returns an empty string on success, else the message. Goes down the path one part at a time, so
// for /srv/games/x it looks at /, /srv, /srv/games and then the whole; parts that exist keep their
// mode.
std::string MakeDir(const fs::path& dir, std::string_view what) {
    fs::path partial;
    for (const fs::path& part : dir) {
        partial /= part;
        struct stat st {};
        if (::stat(partial.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return "cannot create the " + std::string(what) + " directory " + dir.string() +
                       ": " + partial.string() + " exists and is not a directory";
            continue;
        }
        // EEXIST is accepted because another process may make the part between the stat and the
        // mkdir. A stat failure other than ENOENT, such as a denied search, ends the walk.
        if (errno != ENOENT || (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST))
            return "cannot create the " + std::string(what) + " directory " + dir.string() + ": " +
                   std::strerror(errno);
    }
    // A directory that is there but cannot take files would fail later with a misleading
    // reason (SQLite reports a missing file); say what is wrong here.
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return "cannot use the " + std::string(what) + " directory " + dir.string() + ": " +
               std::strerror(errno);
    return {};
}
} // namespace

const char* ProcessEnv(const char* name) { return std::getenv(name); }

Result<DataPaths> ResolveDataPaths(std::string_view dataDirFlag, const EnvLookup& env) {
    DataPaths paths;
    std::string error;
    if (!dataDirFlag.empty()) {
        std::error_code ec;
        paths.dataDir = fs::absolute(fs::path(dataDirFlag), ec).lexically_normal();
        if (ec)
            return Error{"cannot use --data-dir " + std::string(dataDirFlag) + ": " + ec.message()};
    } else if (auto dir = XdgDir(env, "XDG_DATA_HOME", ".local/share", error)) {
        paths.dataDir = *dir;
    } else {
        return Error{error};
    }
    // Looked up even when --data-dir was given, so the flag alone does not free a run from needing
    // HOME or the XDG variables for settings and state.
    auto config = XdgDir(env, "XDG_CONFIG_HOME", ".config", error);
    if (!config) return Error{error};
    paths.settingsFile = *config / "settings.json";
    auto state = XdgDir(env, "XDG_STATE_HOME", ".local/state", error);
    if (!state) return Error{error};
    paths.stateDir = *state;
    return paths;
}

Result<Done> CreateDataDirs(const DataPaths& paths) {
    if (auto error = MakeDir(paths.dataDir, "data"); !error.empty()) return Error{error};
    if (auto error = MakeDir(paths.stateDir, "state"); !error.empty()) return Error{error};
    return Done{};
}
