/*
 * Loads the X11 GL driver and warms its shader compiler on a worker thread, through entry points
 * found with dlsym. Start decides from the environment whether to run at all; the worker then
 * opens the libraries and a display connection of its own, asks for the frame-buffer
 * configurations and, if there are some, compiles one shader. A step that fails ends the work
 * quietly. The worker writes the members without a lock, so they may be read only after Finish has
 * joined it; Finish then releases whatever was reached.
 */
#include "engine/render/backend/GlDriverPreload.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {
// The few Xlib and GLX entry points used, looked up at run time: nothing is linked for them.
using OpenDisplayFn = void* (*)(const char*);
using CloseDisplayFn = int (*)(void*);
using DefaultScreenFn = int (*)(void*);
using GetFbConfigsFn = void** (*)(void*, int, int*);
using FreeFn = int (*)(void*);
using ChooseFbConfigFn = void** (*)(void*, int, const int*, int*);
using CreateContextFn = void* (*)(void*, void*, int, void*, int);
using CreatePbufferFn = unsigned long (*)(void*, void*, const int*);
using MakeCurrentFn = int (*)(void*, unsigned long, unsigned long, void*);
using DestroyContextFn = void (*)(void*, void*);
using DestroyPbufferFn = void (*)(void*, unsigned long);
using ProcAddressFn = void* (*)(const unsigned char*);
using CreateShaderFn = unsigned (*)(unsigned);
using ShaderSourceFn = void (*)(unsigned, int, const char* const*, const int*);
using CompileShaderFn = void (*)(unsigned);
using DeleteShaderFn = void (*)(unsigned);

// The GLX and GL values used, from their headers (named apart from those headers' macros).
constexpr int DRAWABLE_TYPE = 0x8010, PBUFFER_BIT = 0x4, RGBA_TYPE = 0x8014;
constexpr int PBUFFER_WIDTH = 0x8041, PBUFFER_HEIGHT = 0x8040, LIST_END = 0;
constexpr unsigned VERTEX_SHADER = 0x8B31;

// A variable set to an empty string counts as not set.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Where SDL opens its window through X11 and the GL library it loads there by default.
bool WindowThroughX11() {
    // With SDL_VIDEO_GL_DRIVER set, SDL loads a library of the user's choice, and warming the
    // default one would be wasted.
    if (!Set("DISPLAY") || Set("SDL_VIDEO_GL_DRIVER")) return false;
    // An explicit driver choice decides alone: "x11" gives true even with WAYLAND_DISPLAY set, and
    // another value gives false.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver)
        return std::strcmp(driver, "x11") == 0;
    return !Set("WAYLAND_DISPLAY");
}
template <typename Fn>
Fn Symbol(void* library, const char* name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}
} // namespace

// Mesa sets its shader compiler up at the first compile in the process and keeps it while any
// context is alive: a small context here compiles one shader and stays until the window's
// context has made its own programs, whose first compile then skips that set-up.
void GlDriverPreload::WarmCompiler(void* display, int screen) {
    const auto choose = Symbol<ChooseFbConfigFn>(_gl, "glXChooseFBConfig");
    const auto create = Symbol<CreateContextFn>(_gl, "glXCreateNewContext");
    const auto pbuffer = Symbol<CreatePbufferFn>(_gl, "glXCreatePbuffer");
    const auto current = Symbol<MakeCurrentFn>(_gl, "glXMakeContextCurrent");
    const auto proc = Symbol<ProcAddressFn>(_gl, "glXGetProcAddress");
    const auto free = Symbol<FreeFn>(_x11, "XFree");
    // Checked before anything is made, so leaving here has nothing to undo.
    if (!choose || !create || !pbuffer || !current || !proc || !free) return;
    const int wanted[] = {DRAWABLE_TYPE, PBUFFER_BIT, LIST_END};
    int count = 0;
    void** configs = choose(display, screen, wanted, &count);
    if (!configs) return;
    if (count > 0) {
        // The first matching configuration will do, as nothing is ever drawn; the 1x1 pbuffer is
        // there only to make the context current. Both go into members at once, so Finish frees
        // them even if a later step fails.
        _context = create(display, configs[0], RGBA_TYPE, nullptr, 1);
        const int size[] = {PBUFFER_WIDTH, 1, PBUFFER_HEIGHT, 1, LIST_END};
        if (_context) _pbuffer = pbuffer(display, configs[0], size);
    }
    // Only the array is freed; it has to happen before the return below, which would leak it.
    free(configs);
    if (!_context || !_pbuffer || !current(display, _pbuffer, _pbuffer, _context)) return;
    const auto make = reinterpret_cast<CreateShaderFn>(
        proc(reinterpret_cast<const unsigned char*>("glCreateShader")));
    const auto source = reinterpret_cast<ShaderSourceFn>(
        proc(reinterpret_cast<const unsigned char*>("glShaderSource")));
    const auto compile = reinterpret_cast<CompileShaderFn>(
        proc(reinterpret_cast<const unsigned char*>("glCompileShader")));
    const auto drop = reinterpret_cast<DeleteShaderFn>(
        proc(reinterpret_cast<const unsigned char*>("glDeleteShader")));
    if (make && source && compile && drop) {
        const char* text = "#version 100\nvoid main() { gl_Position = vec4(0.0); }\n";
        if (const unsigned shader = make(VERTEX_SHADER)) {
            source(shader, 1, &text, nullptr);
            compile(shader);
            // The shader can go at once: it is the living context that keeps the compiler set up.
            drop(shader);
        }
    }
    // Let go on this thread: GLX puts off destroying a context while it is current in some thread,
    // and Finish destroys it from another.
    current(display, 0, 0, nullptr);
}

void GlDriverPreload::Start(GlDriverPreload& preload) {
    // A worker not yet joined makes a second Start do nothing; assigning over a joinable
    // std::thread would end the process.
    if (preload._worker.joinable() || !WindowThroughX11()) return;
    preload._worker = std::thread([&preload] {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        void* gl = x11 ? dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL) : nullptr;
        // Stored before the check, so Finish closes libX11 even when libGL could not be opened.
        preload._x11 = x11;
        preload._gl = gl;
        if (!gl) return;
        auto open = reinterpret_cast<OpenDisplayFn>(dlsym(x11, "XOpenDisplay"));
        auto screen = reinterpret_cast<DefaultScreenFn>(dlsym(x11, "XDefaultScreen"));
        auto free = reinterpret_cast<FreeFn>(dlsym(x11, "XFree"));
        auto configs = reinterpret_cast<GetFbConfigsFn>(dlsym(gl, "glXGetFBConfigs"));
        if (!open || !screen || !free || !configs) return;
        void* display = open(nullptr);
        preload._display = display;
        if (!display) return;
        int count = 0;
        // The first question about the display's configurations loads its driver.
        if (void** list = configs(display, screen(display), &count)) {
            // Stays set after Finish, which clears the handles but not this answer.
            preload._loaded = count > 0;
            free(list);
        }
        if (preload._loaded) preload.WarmCompiler(display, screen(display));
    });
}

void GlDriverPreload::Finish() {
    // The join comes first: until then the worker may still be writing the members read below.
    if (_worker.joinable()) _worker.join();
    // Context and pbuffer go before the connection they belong to, and the libraries last, since
    // these calls run code inside them. A set `_display` implies that both libraries are open.
    if (_display && _context)
        if (auto destroy = Symbol<DestroyContextFn>(_gl, "glXDestroyContext"))
            destroy(_display, _context);
    if (_display && _pbuffer)
        if (auto destroy = Symbol<DestroyPbufferFn>(_gl, "glXDestroyPbuffer"))
            destroy(_display, _pbuffer);
    _context = nullptr;
    _pbuffer = 0;
    if (_display)
        if (auto close = reinterpret_cast<CloseDisplayFn>(dlsym(_x11, "XCloseDisplay")))
            close(_display);
    _display = nullptr;
    if (_gl) dlclose(_gl);
    if (_x11) dlclose(_x11);
    // Nulled handles turn a second call, such as the destructor's after an explicit Finish, into a
    // no-op.
    _gl = _x11 = nullptr;
}
