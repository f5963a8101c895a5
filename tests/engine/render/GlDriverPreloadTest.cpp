// The GL driver loaded ahead of the window: the window then opens, compiles and draws through
// it, and the preload's own context and display going away leave the window's driver and its
// compiler in place; where SDL would not
// open the window through X11 and the default GL library, nothing is loaded.
#include "engine/render/backend/GlDriverPreload.h"
#include "engine/render/backend/GLUtil.h"
#include "engine/render/backend/Screenshot.h"
#include "engine/render/backend/Window.h"
#include "tests/support/VirtualDisplay.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
// An environment variable set for a scope and put back after it.
class EnvSet {
public:
    EnvSet(const char* name, const char* value) : _name(name) {
        if (const char* was = std::getenv(name)) _was = was;
        setenv(name, value, 1);
    }
    ~EnvSet() {
        if (_was)
            setenv(_name.c_str(), _was->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::optional<std::string> _was;
};
} // namespace

TEST(GlDriverPreload, TheWindowDrawsThroughThePreloadedDriverAfterItsDisplayIsGone) {
    VirtualDisplay display;
    if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
    EnvSet noWayland("WAYLAND_DISPLAY", "");
    GlDriverPreload preload;
    GlDriverPreload::Start(preload);
    std::string error;
    std::unique_ptr<Window> window =
        Window::Open({.width = 32, .height = 32, .vsync = false, .hidden = true}, error);
    ASSERT_NE(window, nullptr) << error;
    // One program made while the preload's context is there, as the canvas's is, one after.
    const char* vs = "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fs = "#version 300 es\nprecision highp float;\nout vec4 c;\n"
                     "void main() { c = vec4(1.0); }\n";
    const unsigned before = gl_util::MakeProgram("before", vs, fs);
    preload.Finish();
    EXPECT_TRUE(preload.Loaded());
    preload.Finish(); // a second time is nothing
    const unsigned after = gl_util::MakeProgram("after", vs, fs);
    EXPECT_NE(before, 0u);
    EXPECT_NE(after, 0u);
    glDeleteProgram(before);
    glDeleteProgram(after);
    glViewport(0, 0, 32, 32);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const FramePixels px = ReadFramePixels(32, 32);
    ASSERT_EQ(px.rgba.size(), 32u * 32u * 4u);
    EXPECT_EQ(px.rgba[16 * 32 * 4 + 16 * 4 + 1], 255);
    EXPECT_EQ(px.rgba[16 * 32 * 4 + 16 * 4 + 0], 0);
}

TEST(GlDriverPreload, LoadsOnlyWhereTheWindowWouldOpenThroughX11AndTheDefaultLibrary) {
    VirtualDisplay display;
    if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        bool loads;
    };
    const std::vector<Case> cases = {
        {{}, true},
        {{{"DISPLAY", ""}}, false},
        {{{"SDL_VIDEODRIVER", "wayland"}}, false},
        {{{"SDL_VIDEO_GL_DRIVER", "libOther.so"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"SDL_VIDEODRIVER", "x11"}}, true},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& [key, value] : c.env) name += std::string(key) + "=" + value + " ";
        SCOPED_TRACE(name);
        EnvSet wayland("WAYLAND_DISPLAY", ""), driver("SDL_VIDEODRIVER", ""),
            library("SDL_VIDEO_GL_DRIVER", "");
        std::vector<std::unique_ptr<EnvSet>> set;
        for (const auto& [key, value] : c.env) set.push_back(std::make_unique<EnvSet>(key, value));
        GlDriverPreload preload;
        GlDriverPreload::Start(preload);
        preload.Finish();
        EXPECT_EQ(preload.Loaded(), c.loads);
    }
}
