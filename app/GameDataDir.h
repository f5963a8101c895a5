// Where the game's own files are (the reminders' icons), found from the executable's place so
// that the build tree and an installed copy both work: installed, beside the bin folder
// (<prefix>/bin/sawfling reads <prefix>/share/sawfling); in the build tree, the data/ folder
// beside the executable, which the build links to the source's data/.
#pragma once

#include "engine/core/Result.h"

#include <filesystem>
#include <vector>

struct GameDataDir {
    std::filesystem::path dir{};                // empty when no candidate is there
    std::vector<std::filesystem::path> tried{}; // every candidate, in the order looked at
};

// The folder of the running executable (from /proc/self/exe), or why it cannot be told.
Result<std::filesystem::path> ExecutableDir();

// The first folder that exists of `exeDir`/`installedRelative` (the installed layout, e.g.
// ../share/sawfling) and `exeDir`/data (the build tree). Looks at the disk only.
GameDataDir FindGameData(const std::filesystem::path& exeDir,
                         const std::filesystem::path& installedRelative);
