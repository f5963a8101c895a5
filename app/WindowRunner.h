// The windowed run: opens the game's window on the engine, gives the scenes their look, and
// runs game frames until the window closes or the caller's frame step says stop. Game frames
// run at 60 per second of real time, each with the same fixed delta as headless, while the
// window draws at the display's rate with poses blended between the last two game frames.
// Screenshots of chosen game frames go to PNG files.
#pragma once

#include "engine/render/backend/Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Engine;
class RenderSystem;

struct ScreenshotRequest {
    int64_t frame = 1; // the game frame to photograph, counted from 1
    std::string path;
};

enum class WindowPacing {
    // Game frames at 60 per second of real time, drawn at the display's refresh.
    RealTime,
    // One game frame per drawing, as fast as drawing goes (screenshots: frame N is exact).
    Lockstep,
};

struct WindowOptions {
    WindowDef window{};
    // One game frame of the caller's session (its bot, its script, its report), run without
    // drawing; false stops the run. Empty: the engine's own frame.
    std::function<bool()> runFrame{};
    // Off when a script or the bot plays, so the mouse cannot disturb it.
    bool touchesFromWindow = true;
    std::vector<ScreenshotRequest> screenshots{};
    WindowPacing pacing = WindowPacing::RealTime;
    // Real-time pacing's clock in seconds, read once per drawing; empty: the steady clock.
    // Tests stand a fake display's refresh in for it.
    std::function<double()> clock{};
    // Drawings per second when swaps do not wait for the display; 0 draws unpaced.
    int frameRateCap = 60;
    // Runs once the window is open, before the first frame (overlays, input hooks).
    std::function<void(RenderSystem&)> onOpen{};
    // Runs once after the first drawing is shown: start-up work the first frame need not wait
    // for (the sound).
    std::function<void(RenderSystem&)> onFirstShown{};
    // After each drawing: the game frames run so far and the drawing's blend (tests).
    std::function<void(uint64_t frames, float blend)> onDraw{};
    // Runs once when the run ends, while the window is still open (its place is kept).
    std::function<void(RenderSystem&)> onClose{};
};

// 0 after a clean end (the window closed, the quit request, the frame step's stop); 1 when the
// window cannot open or a screenshot cannot be written (the reason goes to stderr).
int RunWindowed(Engine& engine, const WindowOptions& options);
