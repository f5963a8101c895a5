#include "engine/render/backend/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

namespace {
SDL_Window* Sdl(void* w) { return static_cast<SDL_Window*>(w); }

#if defined(__SANITIZE_ADDRESS__)
// The leak checker runs at exit, after the GL driver modules were unloaded with the window;
// what they still held then traces back to no loaded module and reads as leaked. Sanitizer
// builds keep those modules loaded to the end, so such reports mean leaks of our own.
void KeepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libGLX_mesa") || std::strstr(name, "libEGL_mesa")))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif
} // namespace

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string& error) {
    // Touch screens give finger events; the mouse events SDL would make from them as well
    // would press finger 0 a second time.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The app decides what an interrupt means; SDL turning it into a quit event is fine.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->_window = window;
    w->_context = context;
    if (epoxy_gl_version() < 30) {
        error = "the GL context is older than OpenGL ES 3.0";
        return nullptr;
    }
    w->_vsync = def.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!def.vsync) SDL_GL_SetSwapInterval(0);
#if defined(__SANITIZE_ADDRESS__)
    KeepGlDriversLoaded();
#endif
    return w;
}

Window::~Window() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(Sdl(_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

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
    if (Minimised()) SDL_RestoreWindow(Sdl(_window));
    SDL_RaiseWindow(Sdl(_window));
}

std::string Window::Describe() const {
    auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    return text(GL_VERSION) + " on " + text(GL_RENDERER);
}

bool Window::NextEvent(WindowEvent& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out = {.kind = WindowEvent::Kind::Quit}; return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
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
            out = {.kind = e.type == SDL_FINGERDOWN     ? WindowEvent::Kind::FingerDown
                           : e.type == SDL_FINGERMOTION ? WindowEvent::Kind::FingerMove
                                                        : WindowEvent::Kind::FingerUp,
                   .finger = static_cast<int64_t>(e.tfinger.fingerId),
                   .x = e.tfinger.x,
                   .y = e.tfinger.y};
            return true;
        default: break;
        }
    }
    return false;
}

void Window::Swap() { SDL_GL_SwapWindow(Sdl(_window)); }
