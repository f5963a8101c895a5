// The GL driver loaded on a worker while start-up goes on. On X11 loading the driver (Mesa's,
// with LLVM) is most of a window's opening, and the window cannot begin it before the video
// system is up; a worker of its own asks the GL library SDL loads for the display's frame-buffer
// configurations, which loads the driver the display names, and the window opened later finds
// it loaded. Best effort: without X11, the library or the display, nothing is loaded.
#pragma once

#include <thread>

class GlDriverPreload {
public:
    GlDriverPreload() = default;
    // Starts the worker where a window would open on X11 through the default GL library.
    static void Start(GlDriverPreload& preload);
    // Waits for the worker and lets its display connection go: once the window has its context
    // the driver stays loaded by that. Safe to call more than once.
    void Finish();
    ~GlDriverPreload() { Finish(); }
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;

    // After Finish: true when the worker ran and the display had driver configurations.
    bool Loaded() const { return _loaded; }

private:
    std::thread _worker;
    void* _x11 = nullptr;
    void* _gl = nullptr;
    void* _display = nullptr;
    bool _loaded = false;
};
