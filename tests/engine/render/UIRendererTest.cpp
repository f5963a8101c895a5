// The canvas drawn on a virtual display: a screen's opaque background becomes a clear only
// where drawing it would have covered every pixel, and plain rects drawn in a text's batch keep
// their own colour, not the glyph atlas's.
#include "engine/render/backend/UIRenderer.h"
#include "engine/render/backend/Font.h"
#include "engine/render/backend/Screenshot.h"
#include "engine/render/backend/Window.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderList.h"
#include "tests/engine/ui/UIFixture.h"
#include "tests/support/VirtualDisplay.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>

namespace {

// A twelfth of the reference screen: one pixel is 12 reference units.
constexpr int VIEW_W = 90, VIEW_H = 160;

// Colours on whole 8-bit levels, so a drawn pixel has one right value.
constexpr UIColor BEHIND{0.2f, 0.4f, 0.6f, 1};
constexpr UIColor PANEL{0.8f, 0.6f, 0.2f, 1};
constexpr UIColor BOX{0, 1, 0.4f, 1};

class UIView : public UIFixture {
protected:
    void SetUp() override {
        if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
        std::string error;
        window = Window::Open({.width = VIEW_W, .height = VIEW_H, .vsync = false, .hidden = true},
                              error);
        ASSERT_NE(window, nullptr) << error;
        std::unique_ptr<Font> font =
            Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error);
        ASSERT_NE(font, nullptr) << error;
        renderer = std::make_unique<UIRenderer>(std::move(font), nullptr);
        engine.GetScreen().SetSize(VIEW_W, VIEW_H);
        canvas = &MakeCanvas();
    }
    void TearDown() override { renderer.reset(); }

    // What is behind the canvas (the 3-D view's clear), then the canvas over it.
    FramePixels Draw() {
        glClearColor(BEHIND.r, BEHIND.g, BEHIND.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        UIRenderList list;
        list.Build(scene());
        renderer->Draw(list, {}, VIEW_W, VIEW_H);
        return ReadFramePixels(VIEW_W, VIEW_H);
    }
    static int Channel(const FramePixels& px, int x, int y, int c) {
        return px.rgba[static_cast<size_t>(y * VIEW_W + x) * 4 + c];
    }
    static Recipe Plain(UIColor color) {
        return [color](SceneObject& o) { o.AddComponent<Image>(ImageDef{.color = color}); };
    }
    static int Level(float v) { return static_cast<int>(std::lround(v * 255)); }
    // Each channel within one level of `want`.
    static void ExpectColour(const FramePixels& px, int x, int y, UIColor want) {
        const float rgb[3] = {want.r, want.g, want.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(Channel(px, x, y, c) - Level(rgb[c])), 1)
                << "pixel " << x << "," << y << " channel " << c;
    }

    VirtualDisplay display;
    std::unique_ptr<Window> window;
    std::unique_ptr<UIRenderer> renderer;
    SceneObject* canvas = nullptr;
};

TEST_F(UIView, ABackgroundIsAClearOnlyWhereItWouldCoverEveryPixel) {
    struct Case {
        const char* name;
        UIRectDef rect;
        float alpha;
        int firstPanelColumn; // columns left of it show what is behind
    };
    const Case cases[] = {
        {"opaque over the whole screen", UIRectDef::Fill(), 1, 0},
        {"opaque and one pixel short on the left", Box(12, 0, 1068, 1920), 1, 1},
        {"translucent over the whole screen", UIRectDef::Fill(), 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIColor colour = PANEL;
        colour.a = c.alpha;
        SceneObject& panel = Element("Panel", *canvas, c.rect, Plain(colour));
        // Drawn after the background, in the same batch.
        SceneObject& box = Element("Box", *canvas, Box(480, 480, 120, 120), Plain(BOX));
        const FramePixels px = Draw();
        const UIColor seen{PANEL.r * c.alpha + BEHIND.r * (1 - c.alpha),
                           PANEL.g * c.alpha + BEHIND.g * (1 - c.alpha),
                           PANEL.b * c.alpha + BEHIND.b * (1 - c.alpha), 1};
        for (int y : {0, VIEW_H / 2, VIEW_H - 1}) {
            for (int x = 0; x < c.firstPanelColumn; ++x) ExpectColour(px, x, y, BEHIND);
            ExpectColour(px, c.firstPanelColumn, y, seen);
            ExpectColour(px, VIEW_W - 1, y, seen);
        }
        ExpectColour(px, 45, 160 - 45, BOX);
        scene().Destroy(panel);
        scene().Destroy(box);
        Step();
    }
}

TEST_F(UIView, PlainRectsInATextsBatchKeepTheirColour) {
    Element("Panel", *canvas, UIRectDef::Fill(), Plain(PANEL));
    Element("Label", *canvas, Box(0, 1200, 1080, 600), [](SceneObject& o) {
        o.AddComponent<Text>(TextDef{.text = "SAW", .fontSize = 400, .color = {1, 1, 1, 1}});
    });
    Element("Box", *canvas, Box(480, 240, 120, 120), Plain(BOX));
    const FramePixels px = Draw();
    // Box(480, 240) reaches from 40 to 50 pixels across and 20 to 30 up from the bottom.
    ExpectColour(px, 45, VIEW_H - 25, BOX);
    ExpectColour(px, 45, VIEW_H / 2, PANEL);
    int lit = 0; // the label's white pixels
    for (int y = 0; y < VIEW_H / 2; ++y)
        for (int x = 0; x < VIEW_W; ++x) lit += Channel(px, x, y, 2) > 200;
    EXPECT_GT(lit, 20);
    // The background is cleared; the label and the box share one draw.
    EXPECT_EQ(renderer->DrawCalls(), 1);
}

} // namespace
