// The GL driver loaded on a worker while start-up goes on. On X11 loading the driver (Mesa's,
// with LLVM) is most of a window's opening, and the window cannot begin it before the video
// system is up; a worker of its own asks the GL library SDL loads for the display's frame-buffer
// configurations, which loads the driver the display names, and the window opened later finds
// it loaded; then it compiles a shader in a small context of its own, kept until Finish, so the
// window's first program finds the driver's compiler set up. Best effort: without X11, the
// library or the display, nothing is loaded.
#pragma once

#include <thread>

class GlDriverPreload {
public:
    GlDriverPreload() = default;
    // Starts the worker where a window would open on X11 through the default GL library.
    static void Start(GlDriverPreload& preload);
    // Waits for the worker and lets its context and display connection go: call it once the
    // window's context has made its first programs, which keeps the driver loaded and its
    // compiler set up. Safe to call more than once.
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
    void* _context = nullptr; // kept until Finish, so the compiler stays set up
    unsigned long _pbuffer = 0;
    bool _loaded = false;

    void WarmCompiler(void* display, int screen);
};
