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

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Where SDL opens its window through X11 and the GL library it loads there by default.
bool WindowThroughX11() {
    if (!Set("DISPLAY") || Set("SDL_VIDEO_GL_DRIVER")) return false;
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver)
        return std::strcmp(driver, "x11") == 0;
    return !Set("WAYLAND_DISPLAY");
}
} // namespace

void GlDriverPreload::Start(GlDriverPreload& preload) {
    if (preload._worker.joinable() || !WindowThroughX11()) return;
    preload._worker = std::thread([&preload] {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        void* gl = x11 ? dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL) : nullptr;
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
            preload._loaded = count > 0;
            free(list);
        }
    });
}

void GlDriverPreload::Finish() {
    if (_worker.joinable()) _worker.join();
    if (_display)
        if (auto close = reinterpret_cast<CloseDisplayFn>(dlsym(_x11, "XCloseDisplay")))
            close(_display);
    _display = nullptr;
    if (_gl) dlclose(_gl);
    if (_x11) dlclose(_x11);
    _gl = _x11 = nullptr;
}
