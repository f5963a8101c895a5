// The desktop window: an SDL2 window with an OpenGL ES 3.0 context (loaded through libepoxy),
// its sizes, buffer swaps with vsync when the driver has it, and its events translated into a
// small set the render system handles. One window per process.
#pragma once

#include "engine/render/backend/WindowInput.h"

#include <cstdint>
#include <memory>
#include <string>

struct WindowDef {
    std::string title = "Saw Fling";
    int width = 540; // window points; portrait 9:16 by default
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false; // for tests that only read pixels back
};

struct WindowEvent {
    enum class Kind {
        Quit,
        FocusLost,
        FocusGained,
        Minimised,
        Restored,
        Resized,
        MouseDown, // the left button; x, y in window points
        MouseMove,
        MouseUp,
        FingerDown, // x, y in 0..1 of the window
        FingerMove,
        FingerUp,
    };
    Kind kind = Kind::Quit;
    int64_t finger = 0;
    float x = 0, y = 0;
};

class Window {
public:
    // Null with `error` set when there is no display or no GL ES 3.0 context.
    static std::unique_ptr<Window> Open(const WindowDef& def, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    PixelSize Size() const;         // window points
    PixelSize DrawableSize() const; // pixels
    bool Minimised() const;
    // Restores a minimised window and asks for it to come to the front with the focus.
    void Raise();
    // The driver accepted a swap interval of 1; it may still not wait (virtual displays).
    bool VsyncRequested() const { return _vsync; }
    // The GL version and renderer strings, for the log.
    std::string Describe() const;

    // The next pending event; false when none is left.
    bool NextEvent(WindowEvent& out);
    void Swap();

private:
    Window() = default;
    void* _window = nullptr;
    void* _context = nullptr;
    bool _vsync = false;
};
