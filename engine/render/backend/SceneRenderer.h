// Draws the 3-D view of a scene from its main camera: the sky gradient, the play fields of the
// ground looks, blob shadows, every visible mesh (lit, flat-shaded, one draw a shape) and the
// particle effects as camera-facing quads. Needs a current GL ES 3.0 context.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/FramePoses.h"

#include <memory>

class Scene;

struct SceneLightingDef {
    Vec3 lightDirection{-0.35f, -0.85f, 0.4f}; // the way the sunlight travels
    RenderColor skyTop = Rgb(0x3d9bff);
    RenderColor skyHorizon = Rgb(0xc9ecff);
    RenderColor ambientSky = Rgb(0xb8dcff);
    RenderColor ambientGround = Rgb(0x8a7a5a);
    float fogStart = 140; // world units from the eye
};

struct SceneDrawStats {
    int meshes = 0;
    int particles = 0;
    int shadows = 0;
    int drawCalls = 0;
};

class SceneRenderer {
public:
    explicit SceneRenderer(SceneLightingDef lighting = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Into the bound framebuffer of `width` x `height` pixels; only the sky without a camera.
    // Objects are drawn `blend` of the way from their previous pose in `poses` to their newest.
    void Draw(const Scene& scene, int width, int height, const FramePoses& poses, float blend = 1);
    // Makes the programs and buffers now (else the first frame with a camera does), so a
    // caller can have them compiled while a screen without a 3-D view shows.
    void Prepare();
    const SceneDrawStats& Stats() const { return _stats; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    SceneDrawStats _stats;
};
