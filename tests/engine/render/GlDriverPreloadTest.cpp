// The GL driver loaded ahead of the window: the window then opens and draws through it, and
// the preload's own display going away leaves the window's driver in place; where SDL would not
// open the window through X11 and the default GL library, nothing is loaded.
#include "engine/render/backend/GlDriverPreload.h"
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
    preload.Finish();
    EXPECT_TRUE(preload.Loaded());
    preload.Finish(); // a second time is nothing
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
