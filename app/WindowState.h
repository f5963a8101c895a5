// The window's place kept between a player's runs: `window.json` beside the settings file,
// holding {"x": 80, "y": 60, "width": 540, "height": 960, "fullscreen": false} (window points,
// the size and position out of full screen). Read at start-up, written when the window closes.
// A file that is missing gives the defaults quietly; one that cannot be read or holds anything
// else gives one warning line and the defaults, never a failed start.
#pragma once

#include "engine/core/Result.h"
#include "engine/render/backend/Window.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace WindowState {

constexpr const char* FILE_NAME = "window.json";
// Sizes outside 64 to 16384 points, and positions beyond a million points either way, are
// damage, not a window.
constexpr int MIN_SIZE = 64;
constexpr int MAX_SIZE = 16384;
constexpr int MAX_POSITION = 1'000'000;

// The file beside the settings file.
std::filesystem::path FileBeside(const std::filesystem::path& settingsFile);

Result<WindowPlacement> Parse(std::string_view text);
std::string Format(const WindowPlacement& placement);

// The kept placement; none when the file is missing or bad (bad: one warning line).
std::optional<WindowPlacement> Load(const std::filesystem::path& file);
// Writes the file whole (a new file renamed over the old one), making its folder when missing.
Result<Done> Save(const std::filesystem::path& file, const WindowPlacement& placement);

// The window to open: `def` with the kept size, position and full-screen state.
void Apply(const WindowPlacement& placement, WindowDef& def);

} // namespace WindowState
