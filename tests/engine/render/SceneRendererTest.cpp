// The 3-D view on a virtual display: the ground fades into the sky's fog before the far plane
// cuts it off, so the world shows no edge from any height, and what the fog or the frustum
// hides is not drawn; the sky's gradient is the per-ray one, the ground's bands alternate
// between its stripes and the goal line shows; a fading dot shows out to its rim however
// faint it is.
#include "engine/render/backend/SceneRenderer.h"
#include "engine/core/Camera.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/render/GroundLook.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleLook.h"
#include "engine/render/backend/Screenshot.h"
#include "engine/render/backend/Window.h"
#include "tests/support/SceneTest.h"
#include "tests/support/VirtualDisplay.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int W = 90, H = 160;

class SceneView : public SceneTest {
protected:
    void SetUp() override {
        if (!display.Ok()) GTEST_SKIP() << "no virtual display: " << display.Error();
        std::string error;
        window = Window::Open({.width = W, .height = H, .vsync = false, .hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        renderer = std::make_unique<SceneRenderer>();
        eye = &Spawn("Camera", [](SceneObject& o) { o.AddComponent<Camera>(); });
    }
    void TearDown() override { renderer.reset(); }

    FramePixels Draw() {
        renderer->Draw(scene(), W, H, poses);
        return ReadFramePixels(W, H);
    }
    static const uint8_t* At(const FramePixels& px, int x, int y) {
        return &px.rgba[static_cast<size_t>(y * W + x) * 4];
    }

    VirtualDisplay display;
    std::unique_ptr<Window> window;
    std::unique_ptr<SceneRenderer> renderer;
    FramePoses poses;
    SceneObject* eye = nullptr;
};

TEST_F(SceneView, NoEdgeOfTheWorldShowsFromAnyHeight) {
    // A narrow field: the left column sees the plain land around it out to the horizon.
    Spawn("Field", [](SceneObject& o) {
        o.AddComponent<GroundLook>(GroundLookDef{.width = 2, .length = 40, .endless = true});
    });
    // Pitched 20 degrees down with a 60 degree field of view: the horizon is 30 rows from the top.
    for (const float height : {10.0f, 150.0f, 400.0f, 700.0f, 1200.0f}) {
        SCOPED_TRACE("eye " + std::to_string(height) + " up");
        eye->GetTransform().SetPosition({0, height, 0});
        eye->GetTransform().SetEulerAngles({20, 0, 0});
        const FramePixels px = Draw();
        // Up the left column from the bottom to just under the horizon: the land hazes into
        // the fog by small steps, with no line where it stops.
        int worst = 0, worstRow = 0;
        for (int y = H - 1; y > 34; --y) {
            const uint8_t* a = &px.rgba[static_cast<size_t>(y * W + 1) * 4];
            const uint8_t* b = &px.rgba[static_cast<size_t>((y - 1) * W + 1) * 4];
            for (int k = 0; k < 3; ++k)
                if (std::abs(a[k] - b[k]) > worst) {
                    worst = std::abs(a[k] - b[k]);
                    worstRow = y;
                }
        }
        EXPECT_LE(worst, 16) << "a step of " << worst << " at row " << worstRow;
    }
}

TEST_F(SceneView, WhatTheFogOrTheFrustumHidesIsNotDrawn) {
    SceneObject& box = Spawn("Box", [](SceneObject& o) {
        o.AddComponent<MeshRenderer>(MeshRendererDef{.size = {4, 4, 4}, .color = {1, 0, 0, 1}});
    });
    eye->GetTransform().SetPosition({0, 0, 0});
    // The fog is whole from 950 units on; the box reaches 3.5 units out from its centre.
    const struct {
        Vec3 at;
        int drawn;
    } cases[] = {
        {{0, 0, 20}, 1},  {{0, 0, 940}, 1}, {{0, 0, 990}, 0}, {{0, 0, -20}, 0}, // behind the eye
        {{60, 0, 20}, 0},                                                       // off to the side
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.z));
        box.GetTransform().SetPosition(c.at);
        Draw();
        EXPECT_EQ(renderer->Stats().meshes, c.drawn);
    }
}

TEST_F(SceneView, TheSkyIsTheGradientOfEachPixelsRay) {
    // Level, with a 60 degree field of view: the horizon runs across the middle row.
    eye->GetTransform().SetPosition({0, 10, 0});
    const FramePixels px = Draw();
    const SceneLightingDef sky;
    const float tanHalf = std::tan(30 * DEG2RAD);
    for (const int y : {0, 20, 50, 70, 78}) {
        SCOPED_TRACE("row " + std::to_string(y));
        const float ndc = 1 - (static_cast<float>(y) + 0.5f) * 2 / H;
        const float up = tanHalf * ndc / std::sqrt(1 + tanHalf * tanHalf * ndc * ndc);
        const float t = std::pow(up, 0.55f);
        const RenderColor want = Mix(sky.skyHorizon, sky.skyTop, t);
        const uint8_t* got = At(px, W / 2, y);
        EXPECT_NEAR(+got[0], want.r * 255, 3);
        EXPECT_NEAR(+got[1], want.g * 255, 3);
        EXPECT_NEAR(+got[2], want.b * 255, 3);
    }
}

TEST_F(SceneView, TheGroundsBandsAlternateBetweenStripesAndTheGoalLineShows) {
    SceneObject& goal = Spawn("Goal");
    goal.GetTransform().SetPosition({0, 0, 52});
    Spawn("Field", [&](SceneObject& o) {
        o.AddComponent<GroundLook>(
            GroundLookDef{.center = {0, 0, 40}, .width = 60, .length = 200, .goal = &goal});
    });
    // Straight down from 30 up onto the stripe at z = 40: 80 rows cover 17.3 units.
    eye->GetTransform().SetPosition({0, 30, 40});
    eye->GetTransform().SetEulerAngles({90, 0, 0});
    const FramePixels px = Draw();
    const float rowsPerUnit = 80 / (30 * std::tan(30 * DEG2RAD));
    // Which way z runs on the screen: the goal's side is the red one.
    auto row = [&](float z, int sign) {
        return static_cast<int>(std::lround(80 + sign * (z - 40) * rowsPerUnit - 0.5f));
    };
    const int sign = At(px, W / 2, row(52, 1))[0] > At(px, W / 2, row(52, -1))[0] ? 1 : -1;
    const uint8_t* goalLine = At(px, W / 2, row(52, sign));
    EXPECT_GT(+goalLine[0], goalLine[1] + 60) << "the goal line is red";
    const uint8_t* stripe = At(px, W / 2, row(40, sign));
    const uint8_t* before = At(px, W / 2, row(32, sign));
    const uint8_t* after = At(px, W / 2, row(46, sign));
    EXPECT_GT(+stripe[0], before[0] + 60) << "the stripe is white";
    for (const uint8_t* band : {before, after}) EXPECT_GT(+band[1], band[0] + 40) << "grass";
    // The band before the stripe is the lighter grass, the one after it the darker.
    EXPECT_GT(+before[0], after[0] + 8);
    EXPECT_GT(+before[1], after[1] + 8);
}

TEST_F(SceneView, AFadingDotDarkensEveryPixelItsFalloffReaches) {
    eye->GetTransform().SetPosition({0, 0, 0});
    const FramePixels sky = Draw();
    // One black dot 6 units across, 10 ahead: 42 rows from its centre to its rim.
    const float pixelsPerUnit = 80 / (10 * std::tan(30 * DEG2RAD));
    for (const float alpha : {1.0f, 0.1f, 0.01f}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        SceneObject& dot = Spawn("Dot", [&](SceneObject& o) {
            o.GetTransform().SetPosition({0, 0, 10});
            o.AddComponent<ParticleEffect>(ParticleEffectDef{
                .loop = false,
                .startLifetime = 100,
                .startSpeed = 0,
                .startSize = 6,
                .startColor = {0, 0, 0, alpha},
                .maxParticles = 1,
                .simulationSpace = ParticleSimulationSpace::World,
                .emission = {.rateOverTime = 0, .bursts = {{.time = 0, .count = 1}}}});
            o.AddComponent<ParticleLook>(
                ParticleLookDef{.startColor = {1, 1, 1, 1}, .endColor = {1, 1, 1, 1}});
        });
        Step();
        const FramePixels px = Draw();
        ASSERT_EQ(renderer->Stats().particles, 1);
        // Down the middle column: the sky times one less the dot's falloff, to a level, out to
        // where the dot darkens nothing.
        int worst = 0, worstRow = 0;
        for (int y = 80; y < H; ++y) {
            const float r = (static_cast<float>(y) + 0.5f - 80) / pixelsPerUnit / 3;
            const float u = std::clamp((r - 0.25f) / 0.75f, 0.0f, 1.0f);
            const float a = alpha * (1 - u * u * (3 - 2 * u));
            for (int k = 0; k < 3; ++k) {
                const int want = static_cast<int>(std::lround(At(sky, W / 2, y)[k] * (1 - a)));
                const int off = std::abs(At(px, W / 2, y)[k] - want);
                if (off > worst) {
                    worst = off;
                    worstRow = y;
                }
            }
        }
        EXPECT_LE(worst, 1) << "off by " << worst << " at row " << worstRow;
        scene().Destroy(dot);
        Step();
    }
}

} // namespace
