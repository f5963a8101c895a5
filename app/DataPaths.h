// Where the game keeps its files: save data (the preference store, analytics), the settings file
// and logs, following the XDG base directories unless --data-dir says otherwise.
#pragma once

#include "engine/core/Result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct DataPaths {
    // --data-dir, else $XDG_DATA_HOME/sawfling, else ~/.local/share/sawfling
    std::filesystem::path dataDir{};
    // $XDG_CONFIG_HOME/sawfling/settings.json, else ~/.config/sawfling/settings.json
    std::filesystem::path settingsFile{};
    // $XDG_STATE_HOME/sawfling, else ~/.local/state/sawfling
    std::filesystem::path stateDir{};
};

// Reads an environment variable; null or empty counts as unset.
using EnvLookup = std::function<const char*(const char* name)>;
const char* ProcessEnv(const char* name);

// Computes the paths without touching the disk. `dataDirFlag` is the --data-dir value (empty: not
// given), made absolute against the working directory. Relative XDG values are ignored, as the
// XDG Base Directory rules ask.
Result<DataPaths> ResolveDataPaths(std::string_view dataDirFlag, const EnvLookup& env = ProcessEnv);

// Creates the data and state directories (mode 0700 for new ones) and checks that files can be
// made in them. The error names the directory and the system's reason (permission denied,
// read-only file system, ...).
Result<Done> CreateDataDirs(const DataPaths& paths);
