// The windowed run: opens the game's window on the engine, gives the scenes their look, and
// runs frames until the window closes or the caller's frame step says stop, paced by vsync or,
// without it, by a frame-rate cap. Screenshots of chosen frames go to PNG files.
#pragma once

#include "engine/render/backend/Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Engine;
class RenderSystem;

struct ScreenshotRequest {
    int64_t frame = 1; // the frame to photograph, counted from 1
    std::string path;
};

struct WindowOptions {
    WindowDef window{};
    // One frame of the caller's session (its bot, its script, its report); false stops the run.
    // Empty: the engine's own frame.
    std::function<bool()> runFrame{};
    // Off when a script or the bot plays, so the mouse cannot disturb it.
    bool touchesFromWindow = true;
    std::vector<ScreenshotRequest> screenshots{};
    // The frame rate when the display has no vsync; 0 runs unpaced (tests, benchmarks).
    int frameRateCap = 60;
    // Runs once the window is open, before the first frame (overlays, input hooks).
    std::function<void(RenderSystem&)> onOpen{};
};

// 0 after a clean end (the window closed, the quit request, the frame step's stop); 1 when the
// window cannot open or a screenshot cannot be written (the reason goes to stderr).
int RunWindowed(Engine& engine, const WindowOptions& options);
