/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's event queue into the game's
 * own events. Open acquires the video system, window and context in that order, and the destructor
 * releases them in reverse. NextEvent is meant to be called until it returns false; besides
 * translating input it opens, closes and replaces the single controller that the stick and rumble
 * calls use. The last windowed rectangle is kept so that a full-screen window can still report
 * where it belongs.
 */
#include "engine/render/backend/Window.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <utility>

namespace {
SDL_Window* Sdl(void* w) { return static_cast<SDL_Window*>(w); }
SDL_GameController* Pad(void* c) { return static_cast<SDL_GameController*>(c); }

// SDL counts starts and stops per subsystem, so Open and the destructor must pass the same set.
constexpr Uint32 SUBSYSTEMS = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// A saved position is used only where the window's centre lands on a display: a display
// unplugged since, or a position from another desktop's layout, would put it out of sight.
bool CentreOnADisplay(int x, int y, int width, int height) {
    // Part of the window may hang off the edge: at x = -300 with width 800 the centre is at 100,
    // which a display starting at 0 contains.
    const SDL_Point centre{x + width / 2, y + height / 2};
    // A failed display count is negative, so the loop does not run and the window ends up centred.
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&centre, &bounds)) return true;
    }
    return false;
}

// Keys outside this list give nullopt, which makes NextEvent skip the event.
std::optional<GameKey> KeyOf(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return GameKey::Press;
    case SDLK_ESCAPE: return GameKey::Back;
    case SDLK_F11: return GameKey::Fullscreen;
    case SDLK_UP: return GameKey::Up;
    case SDLK_DOWN: return GameKey::Down;
    case SDLK_LEFT: return GameKey::Left;
    case SDLK_RIGHT: return GameKey::Right;
    default: return std::nullopt;
    }
}

std::optional<GameKey> PadKeyOf(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GameKey::Press; // south on every layout
    case SDL_CONTROLLER_BUTTON_B: return GameKey::Back;  // east
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GameKey::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GameKey::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GameKey::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GameKey::Right;
    default: return std::nullopt;
    }
}

float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    // SDL's axes run from -32768 to 32767, so the lowest value divides to just under -1 and needs
    // the clamp.
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f,
                      1.0f);
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker runs at exit, after the GL driver modules were unloaded with the window;
// what they still held then traces back to no loaded module and reads as leaked. Sanitizer
// builds keep those modules loaded to the end, so such reports mean leaks of our own.
void KeepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // RTLD_NOLOAD loads nothing new; it finds the module already in memory, and
            // RTLD_NODELETE then pins it there past any later dlclose.
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libGLX_mesa") || std::strstr(name, "libEGL_mesa")))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero carries on to the next module; any other value would end the walk.
            return 0;
        },
        nullptr);
}
#endif
} // namespace

// Returns null with `error` set on failure. Until the Window object exists each failing step
// undoes the earlier ones by hand; after that the destructor does it.
std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string& error) {
    // Touch screens give finger events; the mouse events SDL would make from them as well
    // would press finger 0 a second time.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction: without this hint a mouse could also arrive as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The app decides what an interrupt means; SDL turning it into a quit event is fine.
    if (SDL_InitSubSystem(SUBSYSTEMS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // These must be set before SDL_CreateWindow, which chooses the window's pixel format from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // With high DPI allowed the drawable can have more pixels than the window has units, so Size
    // and DrawableSize may differ.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (def.position &&
        CentreOnADisplay(def.position->first, def.position->second, def.width, def.height)) {
        x = def.position->first;
        y = def.position->second;
    }
    SDL_Window* window = SDL_CreateWindow(def.title.c_str(), x, y, def.width, def.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SUBSYSTEMS);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SUBSYSTEMS);
        return nullptr;
    }
    // From here `w` owns the window, the context and the started subsystems, so an early return
    // releases them all.
    std::unique_ptr<Window> w(new Window());
    w->_window = window;
    w->_context = context;
    if (def.controllersAtOpen) w->StartControllers();
    // Taken before any switch to full screen, so there is a windowed rectangle to go back to from
    // the start.
    SDL_GetWindowPosition(window, &w->_windowed.x, &w->_windowed.y);
    SDL_GetWindowSize(window, &w->_windowed.width, &w->_windowed.height);
    if (def.fullscreen) w->SetFullscreen(true);
    // The version is major * 10 + minor, so 3.0 reads as 30. The query needs a current context,
    // which SDL_GL_CreateContext has just made.
    if (epoxy_gl_version() < 30) {
        error = "the GL context is older than OpenGL ES 3.0";
        return nullptr;
    }
    // True only if vsync was asked for and the driver accepted it; SDL returns 0 on success.
    w->_vsync = def.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!def.vsync) SDL_GL_SetSwapInterval(0);
#if defined(__SANITIZE_ADDRESS__)
    KeepGlDriversLoaded();
#endif
    return w;
}

// The order matters: the controller closes before its subsystem stops, and the context goes before
// its window. The controller subsystem is stopped only if it did start, to keep SDL's count
// balanced.
Window::~Window() {
    if (_controller) SDL_GameControllerClose(Pad(_controller));
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(Sdl(_window));
    if (_pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SUBSYSTEMS);
}

void Window::StartControllers() {
    if (_padsTried) return;
    // Set before the attempt, so a failure is neither retried nor logged again.
    _padsTried = true;
    // Controllers are a bonus: a system where they cannot start still plays with the mouse.
    _pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_pads) Log::Warning(std::string("window: no game controllers (") + SDL_GetError() + ")");
}

void Window::SetFullscreen(bool fullscreen) {
    if (fullscreen == Fullscreen()) return;
    // Must be read before the switch; afterwards SDL would report the full-screen rectangle.
    if (fullscreen) _windowed = Placement();
    SDL_SetWindowFullscreen(Sdl(_window), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::Fullscreen() const {
    // The desktop flag contains the plain full-screen bit, so either kind of full screen counts.
    return (SDL_GetWindowFlags(Sdl(_window)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// While full screen, this gives the remembered windowed rectangle with the flag set, so a saved
// placement still holds a usable window size.
WindowPlacement Window::Placement() const {
    if (Fullscreen()) {
        WindowPlacement p = _windowed;
        p.fullscreen = true;
        return p;
    }
    WindowPlacement p;
    SDL_GetWindowPosition(Sdl(_window), &p.x, &p.y);
    SDL_GetWindowSize(Sdl(_window), &p.width, &p.height);
    return p;
}

void Window::OpenController(int deviceIndex) {
    // Only one controller is held at a time; further ones are ignored while it is open.
    if (_controller || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    _controller = pad;
    // A device index shifts as pads come and go, while the instance id stays with this connection
    // and is what button and removal events carry.
    _controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

// Gives zero-argument Vec2 without a controller. No dead zone is applied, so a resting stick may
// read slightly off centre.
Vec2 Window::LeftStick() const {
    if (!_controller) return {};
    // SDL's y runs down; the screen's up.
    return {Axis(Pad(_controller), SDL_CONTROLLER_AXIS_LEFTX),
            -Axis(Pad(_controller), SDL_CONTROLLER_AXIS_LEFTY)};
}

bool Window::Rumble(float lowFrequency, float highFrequency, uint32_t milliseconds) {
    if (!_controller) return false;
    // The clamp keeps the cast within 16 bits: 0.5 becomes 32767, and 1.5 counts as 1 and becomes
    // 65535.
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535); };
    return SDL_GameControllerRumble(Pad(_controller), motor(lowFrequency), motor(highFrequency),
                                    milliseconds) == 0;
}

// In window units, the same as mouse positions. On a display with a scale of 2, an 800 x 600
// window may have a 1600 x 1200 drawable, which is the size GL viewports need.
PixelSize Window::Size() const {
    PixelSize s;
    SDL_GetWindowSize(Sdl(_window), &s.width, &s.height);
    return s;
}

PixelSize Window::DrawableSize() const {
    PixelSize s;
    SDL_GL_GetDrawableSize(Sdl(_window), &s.width, &s.height);
    return s;
}

bool Window::Minimised() const {
    return (SDL_GetWindowFlags(Sdl(_window)) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::Raise() {
    // Raising alone does not bring back a minimised window.
    if (Minimised()) SDL_RestoreWindow(Sdl(_window));
    SDL_RaiseWindow(Sdl(_window));
}

std::string Window::Describe() const {
    auto text = [](GLenum name) {
        // glGetString gives null when it fails, and a std::string must not be built from null.
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    return text(GL_VERSION) + " on " + text(GL_RENDERER);
}

// Each `break` below leaves only the switch, so events of no interest are skipped and the loop
// polls on. False therefore means the queue is empty, and `out` is then unchanged.
bool Window::NextEvent(WindowEvent& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out = {.kind = WindowEvent::Kind::Quit}; return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            // SDL normally follows the closing of the last window with SDL_QUIT, so one click can
            // report Quit twice.
            case SDL_WINDOWEVENT_CLOSE: out = {.kind = WindowEvent::Kind::Quit}; return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out = {.kind = WindowEvent::Kind::FocusLost};
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out = {.kind = WindowEvent::Kind::FocusGained};
                return true;
            case SDL_WINDOWEVENT_MINIMIZED:
                out = {.kind = WindowEvent::Kind::Minimised};
                return true;
            case SDL_WINDOWEVENT_RESTORED: out = {.kind = WindowEvent::Kind::Restored}; return true;
            // Sent for size changes made by the program as well as by the user, unlike
            // SDL_WINDOWEVENT_RESIZED. The new size is not passed on; it can be read from Size or
            // DrawableSize.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                out = {.kind = WindowEvent::Kind::Resized};
                return true;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            out = {.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::MouseDown
                                                         : WindowEvent::Kind::MouseUp,
                   .x = static_cast<float>(e.button.x),
                   .y = static_cast<float>(e.button.y)};
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            out = {.kind = WindowEvent::Kind::MouseMove,
                   .x = static_cast<float>(e.motion.x),
                   .y = static_cast<float>(e.motion.y)};
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Finger positions are fractions of the window, not window units like the mouse's: x =
            // 0.5 in a window 800 wide is 400.
            out = {.kind = e.type == SDL_FINGERDOWN     ? WindowEvent::Kind::FingerDown
                           : e.type == SDL_FINGERMOTION ? WindowEvent::Kind::FingerMove
                                                        : WindowEvent::Kind::FingerUp,
                   .finger = static_cast<int64_t>(e.tfinger.fingerId),
                   .x = e.tfinger.x,
                   .y = e.tfinger.y};
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key sends repeated downs; dropping them leaves one KeyDown per press.
            if (e.key.repeat) break;
            if (std::optional<GameKey> key = KeyOf(e.key.keysym.sym)) {
                out = {.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown
                                                     : WindowEvent::Kind::KeyUp,
                       .key = *key};
                return true;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // SDL also sends this for pads already connected when the subsystem starts, so no
            // separate scan is needed. Here `which` is a device index, as OpenController expects.
            if (!_controller) {
                OpenController(e.cdevice.which);
                if (_controller) {
                    out = {.kind = WindowEvent::Kind::PadAdded};
                    return true;
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here `which` is an instance id, so the loss of a pad that was never opened is
            // ignored.
            if (_controller && e.cdevice.which == _controllerId) {
                SDL_GameControllerClose(Pad(_controller));
                // Must be cleared before the loop below, because OpenController does nothing while
                // a controller is held.
                _controller = nullptr;
                _controllerId = -1;
                // Another one still connected takes over.
                for (int i = 0, n = SDL_NumJoysticks(); i < n && !_controller; ++i)
                    OpenController(i);
                // When a replacement opens, only PadAdded is reported, with no PadRemoved for the
                // lost pad.
                out = {.kind = _controller ? WindowEvent::Kind::PadAdded
                                           : WindowEvent::Kind::PadRemoved};
                return true;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Also drops presses still queued from a pad that has since been closed.
            if (e.cbutton.which != _controllerId) break;
            if (std::optional<GameKey> key = PadKeyOf(e.cbutton.button)) {
                out = {.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEvent::Kind::PadDown
                                                                  : WindowEvent::Kind::PadUp,
                       .key = *key};
                return true;
            }
            break;
        default: break;
        }
    }
    return false;
}

// With vsync on, this may wait for the display's next refresh.
void Window::Swap() { SDL_GL_SwapWindow(Sdl(_window)); }
