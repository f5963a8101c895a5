// The desktop window: an SDL2 window with an OpenGL ES 3.0 context (loaded through libepoxy),
// its sizes, buffer swaps with vsync when the driver has it, and its events translated into a
// small set the render system handles: the mouse, touch screens, the keyboard's few game keys and
// game controllers (SDL's game controller API, so any pad reads as one standard layout). It
// keeps its place (size, position, full screen) for the next start. One window per process.
#pragma once

#include "engine/render/backend/WindowInput.h"
#include "engine/ui/UITypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Where the window sits, in window points: its size and position out of full screen, and
// whether it is in full screen.
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
    constexpr bool operator==(const WindowPlacement&) const = default;
};

struct WindowDef {
    std::string title = "Saw Fling";
    int width = 540; // window points; portrait 9:16 by default
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false; // for tests that only read pixels back
    // Top-left corner in desktop points; centred when missing or when the window's centre
    // would be off every display.
    std::optional<std::pair<int, int>> position{};
    bool fullscreen = false;
    // Off: game controllers start at StartControllers instead, so a caller can open the window
    // and show a frame before their milliseconds of device probing.
    bool controllersAtOpen = true;
};

// The keys and controller buttons the game reads; both map onto the same actions.
enum class GameKey {
    Press,      // Space, Enter, the controller's south button: boost, press the focused control
    Back,       // Escape, the controller's east button: close an ad that can be closed
    Fullscreen, // F11
    Up,         // the arrow keys and the D-pad: move the focus
    Down,
    Left,
    Right,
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
        KeyDown, // `key`; repeats of a held key are not reported
        KeyUp,
        PadDown, // a game controller's button, as `key`
        PadUp,
        PadAdded,   // a game controller was connected and opened
        PadRemoved, // the one in use went away
    };
    Kind kind = Kind::Quit;
    int64_t finger = 0;
    float x = 0, y = 0;
    GameKey key = GameKey::Press;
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

    // Full screen on the window's display (at the desktop's resolution) or back.
    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const;
    // The size and position out of full screen (kept while in it), and the full-screen state.
    WindowPlacement Placement() const;

    // Starts SDL's game controllers (once; Open does it unless told not to). Pads already
    // connected then arrive as PadAdded events.
    void StartControllers();
    // A game controller is open.
    bool HasController() const { return _controller != nullptr; }
    // The open controller's left stick, x right and y up, each -1..1; 0, 0 without one.
    Vec2 LeftStick() const;
    // Rumbles the open controller's motors (0..1) for `milliseconds`; false when there is no
    // controller or it has no motors.
    bool Rumble(float lowFrequency, float highFrequency, uint32_t milliseconds);

private:
    Window() = default;
    void OpenController(int deviceIndex);
    void* _window = nullptr;
    void* _context = nullptr;
    void* _controller = nullptr;
    int32_t _controllerId = -1;
    bool _vsync = false;
    bool _pads = false; // SDL's game controller system started
    bool _padsTried = false;
    WindowPlacement _windowed{}; // the last placement seen out of full screen
};
