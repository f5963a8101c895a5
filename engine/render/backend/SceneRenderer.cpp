#include "engine/render/backend/SceneRenderer.h"

#include "engine/core/Camera.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/render/GroundLook.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleLook.h"
#include "engine/render/SceneLooks.h"
#include "engine/render/backend/GLUtil.h"
#include "engine/render/backend/ViewProjection.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

constexpr int SHAPE_COUNT = 5;

// Every shader runs at highp: the software rasteriser emulates mediump's 16-bit floats with
// conversions around every operation, several times the cost of plain 32-bit maths.

// Shared by every lit surface: sun, sky and ground bounce (what a surface facing `n` gets,
// times its albedo), then distance haze.
const char* const LIGHT = R"(
vec3 Light(vec3 n) {
    float sun = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    return ambient * 0.6 + vec3(1.0, 0.97, 0.9) * sun * 0.7;
}
)";
const char* const HAZE = R"(
vec3 Hazed(vec3 c, vec3 world) {
    // smoothstep from the fog's start over its span, by the span's reciprocal (uFog.y): one
    // division a pixel less.
    float t = clamp((length(uEye - world) - uFog.x) * uFog.y, 0.0, 1.0);
    float f = t * t * (3.0 - 2.0 * t);
    return mix(c, uFogColor, f);
}
)";

const std::string MESH_VS = std::string(R"(#version 300 es
layout(location = 0) in vec4 aPos; // unit shape, capsule side in w
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0; // to world, row by row
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec3 aNormal0; // the normal matrix, row by row
layout(location = 6) in vec3 aNormal1;
layout(location = 7) in vec3 aNormal2;
layout(location = 8) in vec4 aColor;
layout(location = 9) in float aCapsule;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog; // where the haze starts, 1 / its span
// Faces are flat: sun and sky light are the same over a whole face, so they are worked out
// once a corner instead of once a pixel. The haze too: it changes so slowly with distance
// that across a face the blend between its corners is the per-pixel haze to a fraction of a
// level.
out vec4 vColor;
)") + LIGHT + HAZE + R"(
void main() {
    vec3 p = aPos.xyz;
    // Capsules keep round caps however they are stretched.
    p.y = p.y * aCapsule + aPos.w * 0.5 * (1.0 - aCapsule);
    vec3 n = vec3(aNormal.x, aNormal.y / aCapsule, aNormal.z);
    vec4 lp = vec4(p, 1.0);
    vec3 world = vec3(dot(aRow0, lp), dot(aRow1, lp), dot(aRow2, lp));
    vec3 normal = normalize(vec3(dot(aNormal0, n), dot(aNormal1, n), dot(aNormal2, n)));
    vColor = vec4(Hazed(aColor.rgb * Light(normal), world), aColor.a);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const MESH_FS = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";
// The sky is a dome of directions around the eye, above the horizon only: below it the clear
// colour is already the fog's. Its rings are spaced evenly in the gradient's own measure, so
// the colour worked out at the corners and blended between them is the per-ray colour to
// within a level; the sun's glow, sharp as it is, stays per pixel where it can show.
constexpr int SKY_RINGS = 32;
constexpr int SKY_SEGMENTS = 48;
constexpr float SKY_CURVE = 0.55f; // the gradient goes with elevation's sine to this power

const char* const SKY_VS = R"(#version 300 es
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec3 vDir;
out vec3 vColor;
void main() {
    vDir = aDir;
    vColor = mix(uHorizon, uTop, pow(max(aDir.y, 0.0), 0.55));
    // On the far plane: only where nothing else was drawn.
    gl_Position = (uViewProj * vec4(uEye + aDir, 1.0)).xyww;
}
)";

// Made twice: with the sun's glow (SUN defined), and without for views that face away from it.
const char* const SKY_FS = R"(
precision highp float;
in vec3 vDir;
in vec3 vColor;
uniform vec3 uSun;
out vec4 fragColor;
void main() {
    vec3 c = vColor;
#ifdef SUN
    float sun = max(dot(normalize(vDir), -uSun), 0.0);
    c += vec3(1.0, 0.95, 0.8) * (pow(sun, 400.0) * 0.8 + pow(sun, 12.0) * 0.15);
#endif
    fragColor = vec4(c, 1.0);
}
)";

// The ground's haze is worked out at its corners: the mesh is fine enough across the fog's span
// that the blend between them is the per-pixel haze to within a level (see DrawFields).
const char* const GROUND_VS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec2 uFog; // where the haze starts, 1 / its span
out vec2 vWorld; // x and z
out float vHaze;
void main() {
    vWorld = aPos.xz;
    float t = clamp((length(uEye - aPos) - uFog.x) * uFog.y, 0.0, 1.0);
    vHaze = t * t * (3.0 - 2.0 * t);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Colours come lit: the level ground's light is the same everywhere, so it is applied to them
// once a frame. Made three times: for the band across the goal line (GOAL and STRIPE defined),
// for the bands along the painted lines (STRIPE), and for the rest of the ground, which has no
// line near enough to show and so skips the slopes and the line's edge, most of its cost.
const char* const GROUND_FS = R"(
precision highp float;
in vec2 vWorld;
in float vHaze;
uniform vec4 uRect; // the field: x and z from, x and z to
uniform vec3 uSurround;
uniform vec3 uGrass;
uniform vec3 uGrassAlt;
uniform vec4 uStripe;
uniform float uStart;
uniform vec2 uSpacing; // the stripes' spacing and its reciprocal
uniform float uStripeWidth;
uniform vec3 uGoalColor;
uniform vec3 uWhite; // the lit white of the goal's checker
uniform float uGoal;
uniform vec3 uFogColor;
out vec4 fragColor;
float Line(float distance, float halfWidth, float aa) {
    return 1.0 - smoothstep(halfWidth - aa, halfWidth + aa, abs(distance));
}
void main() {
    float d = vWorld.y - uStart;
#ifdef STRIPE
    // Slopes before any choice: derivatives need every pixel of the quad to take them.
    float aa = max(fwidth(d), 1e-4);
#endif
    float bands = d * uSpacing.y;
    vec3 c = fract(floor(bands) * 0.5) < 0.25 ? uGrass : uGrassAlt;
    // Mown-grass streaks along the course, faint.
    c *= 0.97 + 0.03 * step(0.5, fract(vWorld.x * (1.0 / 6.0)));
#ifdef STRIPE
    float m = (fract(bands + 0.5) - 0.5) * uSpacing.x;
    c = mix(c, uStripe.rgb, d > -uStripeWidth ? Line(m, uStripeWidth * 0.5, aa) * uStripe.a : 0.0);
#endif
#ifdef GOAL
    float g = vWorld.y - uGoal;
    float checker = mod(floor(vWorld.x / 1.2) + floor(g / 1.2 + 10.0), 2.0);
    c = mix(c, mix(uGoalColor, uWhite, checker * 0.85), Line(g, 1.2, aa));
#endif
    bool inside = all(greaterThanEqual(vWorld, uRect.xy)) && all(lessThanEqual(vWorld, uRect.zw));
    fragColor = vec4(mix(inside ? c : uSurround, uFogColor, vHaze), 1.0);
}
)";

const char* const SHADOW_VS = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aDisc; // centre on the ground, radius
layout(location = 2) in float aAlpha;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vAlpha;
void main() {
    vLocal = aCorner;
    vAlpha = aAlpha;
    vec3 p = aDisc.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aDisc.w;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const SHADOW_FS = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in float vAlpha;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    fragColor = vec4(0.05, 0.08, 0.12, (1.0 - smoothstep(0.35, 1.0, r)) * vAlpha);
}
)";

const char* const PARTICLE_VS = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aStreak; // velocity, seconds of travel shown (0: a round dot)
layout(location = 4) in float aReach; // how far out a dot still shows
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uEye;
out vec2 vLocal;
out vec4 vColor;
flat out int vStreak;
void main() {
    vec3 c = aPosSize.xyz;
    float h = aPosSize.w * 0.5;
    vec3 along = aStreak.xyz * aStreak.w;
    vec3 p;
    vec2 corner = aCorner;
    if (aStreak.w > 0.0 && dot(along, along) > 1e-6) {
        // A streak fills its whole quad: the disc's corners fold onto the quad's.
        corner = sign(aCorner);
        vec3 side = normalize(cross(along, uEye - c));
        // The head at the particle, the tail behind it.
        p = c + along * (corner.y * 0.5 - 0.5) + side * corner.x * h;
        vStreak = 1;
    } else {
        corner *= aReach;
        p = c + (uRight * corner.x + uUp * corner.y) * h;
        vStreak = 0;
    }
    vLocal = corner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const PARTICLE_FS = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec4 vColor;
flat in int vStreak;
out vec4 fragColor;
void main() {
    float a = vStreak == 1
        ? (1.0 - abs(vLocal.x)) * (1.0 - smoothstep(0.5, 1.0, abs(vLocal.y)))
        : 1.0 - smoothstep(0.25, 1.0, length(vLocal));
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Blob shadows and round particles fade to nothing at radius 1: an octagon around that circle
// covers 17% fewer pixels than the square, and every one of them is a blended fragment.
constexpr int DISC_SIDES = 8;
constexpr int DISC_VERTICES = DISC_SIDES * 3;

// A fan of triangles from the centre; corners at odd multiples of 22.5 degrees, so that each
// lies in one quadrant and a streak can fold them onto the square's corners.
std::vector<float> DiscCorners() {
    const float pi = 3.14159265f;
    const float reach = 1 / std::cos(pi / DISC_SIDES); // edges touch the unit circle
    std::vector<float> v;
    for (int i = 0; i < DISC_SIDES; ++i) {
        const float a0 = pi / DISC_SIDES * static_cast<float>(2 * i + 1);
        const float a1 = pi / DISC_SIDES * static_cast<float>(2 * i + 3);
        v.insert(v.end(), {0, 0, reach * std::cos(a1), reach * std::sin(a1), reach * std::cos(a0),
                           reach * std::sin(a0)});
    }
    return v;
}

struct SkyDome {
    std::vector<float> directions; // unit vectors, x y z
    std::vector<uint16_t> indices;
};

// Rings from the horizon to the zenith, each a step of the same size in the gradient's measure
// (elevation's sine to the curve's power); the top ring is the zenith itself.
SkyDome BuildSkyDome() {
    SkyDome dome;
    const float pi = 3.14159265f;
    for (int k = 0; k <= SKY_RINGS; ++k) {
        const float t = static_cast<float>(k) / SKY_RINGS;
        const float y = std::min(std::pow(t, 1 / SKY_CURVE), 1.0f);
        const float across = std::sqrt(std::max(1 - y * y, 0.0f));
        for (int a = 0; a <= SKY_SEGMENTS; ++a) {
            const float angle = 2 * pi * static_cast<float>(a) / SKY_SEGMENTS;
            dome.directions.insert(dome.directions.end(),
                                   {across * std::cos(angle), y, across * std::sin(angle)});
        }
    }
    const int row = SKY_SEGMENTS + 1;
    for (int k = 0; k < SKY_RINGS; ++k)
        for (int a = 0; a < SKY_SEGMENTS; ++a) {
            const auto i = static_cast<uint16_t>(k * row + a);
            const auto up = static_cast<uint16_t>(i + row);
            dome.indices.insert(dome.indices.end(),
                                {i, up, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1),
                                 up, static_cast<uint16_t>(up + 1)});
        }
    return dome;
}

struct MeshInstance {
    float rows[12];
    float normalRows[9];
    float color[4];
    float capsule;
};

// Rows of the inverse transpose of the 3 x 3 part: normals stay square to scaled surfaces.
void NormalRows(const float rows[12], float out[9]) {
    auto m = [&](int r, int c) { return rows[r * 4 + c]; };
    // The cofactor matrix is the inverse transpose times the determinant; the shader
    // normalises, so only the determinant's sign matters.
    float cof[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r * 3 + c] = m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1);
        }
    const float det = m(0, 0) * cof[0] + m(0, 1) * cof[1] + m(0, 2) * cof[2];
    const float sign = det < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 9; ++i) out[i] = cof[i] * sign;
}

struct ParticleInstance {
    float posSize[4];
    float color[4];
    float streak[4];
    float reach; // of a dot, in its sprite's measure; 1 for a streak
};

// A fragment whose alpha is under half a level of the 8-bit target changes no pixel, added or
// blended: the share it brings rounds away.
constexpr float UNSEEN_ALPHA = 0.49f / 255;

// Where 3u^2 - 2u^3 (a smoothstep from 0 to 1) reaches y, for y in [0, 1].
float SmoothstepInverse(float y) { return 0.5f - std::sin(std::asin(Clamp(1 - 2 * y, -1, 1)) / 3); }

// How far from its centre a round dot of opacity `alpha` (above UNSEEN_ALPHA) still shows, in
// its sprite's measure (1: the rim). Sprites grow as they fade, so most of a burst's pixels
// lie in rims that add nothing.
float DotReach(float alpha) {
    // 1 - smoothstep(0.25, 1, r) must stay at or above this for the pixel to show.
    const float least = UNSEEN_ALPHA / alpha;
    return std::min(0.25f + 0.75f * SmoothstepInverse(1 - least), 1.0f);
}

struct ShadowInstance {
    float disc[4];
    float alpha;
};

// The ground's pieces, rebuilt each frame in buffers kept from frame to frame.
struct GroundScratch {
    struct Range {
        GLint first = 0;
        GLsizei count = 0;
    };
    // Each field's plain ground, its bands along the painted lines, and across the goal line.
    struct FieldRanges {
        Range plain, stripe, goal;
    };
    std::vector<float> corners, plane, band, rest, plain, stripes, cut;
    std::vector<FieldRanges> ranges;
};

struct Field {
    const GroundLook* look = nullptr;
    Vec3 top{}; // the centre of its top face, world
};

struct ShadowCaster {
    Vec3 center{}; // world, as drawn
    float radius = 0;
};

// A mesh's world matrix carried to the pose it is drawn at.
void ShiftRows(float rows[12], const PoseShift& shift) {
    if (!shift.moves) return;
    for (int c = 0; c < 3; ++c) {
        const Vec3 col = shift.Direction({rows[c], rows[4 + c], rows[8 + c]});
        rows[c] = col.x;
        rows[4 + c] = col.y;
        rows[8 + c] = col.z;
    }
    const Vec3 t = shift.Point({rows[3], rows[7], rows[11]});
    rows[3] = t.x;
    rows[7] = t.y;
    rows[11] = t.z;
}

struct Uniforms {
    int viewProj, lightDir, eye, ambientSky, ambientGround, fogColor, fog;
    void Find(unsigned program) {
        viewProj = gl_util::Uniform(program, "uViewProj");
        lightDir = gl_util::Uniform(program, "uLightDir");
        eye = gl_util::Uniform(program, "uEye");
        ambientSky = gl_util::Uniform(program, "uAmbientSky");
        ambientGround = gl_util::Uniform(program, "uAmbientGround");
        fogColor = gl_util::Uniform(program, "uFogColor");
        fog = gl_util::Uniform(program, "uFog");
    }
};

// Where the haze begins, and where it is whole: from `end` on, everything is the fog's colour,
// the colour of the sky below the horizon, and need not be drawn at all.
struct FogRange {
    float start = 0, end = 0;
};

FogRange Fog(const SceneLightingDef& lighting, const CameraView& view) {
    const float end = std::max(view.farPlane * 0.95f, lighting.fogStart + 1);
    return {std::min(lighting.fogStart, end * 0.5f), end};
}

// Hidden: its bounding sphere lies wholly beyond one of the frustum's planes, or in the fog.
bool Culled(const float rows[12], const CameraView& view, float fogEnd) {
    float sum = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sum += rows[r * 4 + c] * rows[r * 4 + c];
    const float radius = 0.5f * std::sqrt(sum); // half the diagonal of the transformed box
    const Vec3 d = Vec3{rows[3], rows[7], rows[11]} - view.eye;
    const float z = Dot(d, view.forward);
    if (z < view.nearPlane - radius || z > view.farPlane + radius) return true;
    if (d.Length() - radius > fogEnd) return true;
    const float x = std::fabs(Dot(d, view.right)), y = std::fabs(Dot(d, view.up));
    // A side plane through the eye at half-angle atan(t): outside by x cos - z sin.
    auto outside = [&](float across, float t) {
        return (across - z * t) / std::sqrt(1 + t * t) > radius;
    };
    return outside(x, view.tanHalfFovY * view.aspect) || outside(y, view.tanHalfFovY);
}

void SetVec3(int location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void SetColor3(int location, RenderColor c) { glUniform3f(location, c.r, c.g, c.b); }

} // namespace

struct SceneRenderer::Impl {
    SceneLightingDef lighting;
    FogRange fog;       // this frame's
    Vec3 eye{};         // this frame's
    int viewHeight = 1; // pixels, this frame's
    bool setUp = false;
    unsigned meshProgram = 0, skyProgram = 0, sunlessSkyProgram = 0, groundProgram = 0,
             stripeProgram = 0, goalProgram = 0, shadowProgram = 0, particleProgram = 0;
    Uniforms meshU{}, groundU{}, stripeU{}, goalU{};
    GLuint meshVao[SHAPE_COUNT]{}, meshVbo[SHAPE_COUNT]{};
    int meshVertices[SHAPE_COUNT]{};
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    GLuint skyVao = 0, skyVbo = 0, skyIbo = 0;
    int skyIndices = 0;
    GLuint groundVao = 0, groundVbo = 0;
    size_t groundCapacity = 0;
    GLuint quadVbo = 0; // the unit disc's octagon, shared by shadows and particles
    GLuint shadowVao = 0, shadowVbo = 0;
    size_t shadowCapacity = 0;
    GLuint particleVao = 0, particleVbo = 0;
    size_t particleCapacity = 0;

    std::array<std::vector<MeshInstance>, SHAPE_COUNT> meshes, sortedMeshes;
    std::array<std::vector<std::pair<float, uint32_t>>, SHAPE_COUNT> meshOrder; // depth, index
    std::vector<ShadowInstance> shadows;
    std::vector<ParticleInstance> plainParticles, glowParticles;
    std::vector<Field> fields;
    GroundScratch groundScratch;
    std::vector<ShadowCaster> shadowCasters;

    void Setup();
    void Gather(const Scene& scene, const CameraView& view, const FramePoses& poses, float blend);
    void GatherMesh(const MeshRenderer& mesh, const CameraView& view, const PoseShift& shift);
    void GatherParticles(const ParticleEffect& effect, const ParticleLook* look,
                         const PoseShift& shift);
    float GroundBelow(Vec3 p) const;
    void SetLighting(const Uniforms& u, const CameraView& view) const;
    Vec3 GroundLight() const;
    void DrawSky(const CameraView& view);
    void DrawFields(const CameraView& view, SceneDrawStats& stats);
    void DrawShadows(const CameraView& view, SceneDrawStats& stats);
    void DrawMeshes(const CameraView& view, SceneDrawStats& stats);
    void DrawParticles(const CameraView& view, SceneDrawStats& stats);
};

SceneRenderer::SceneRenderer(SceneLightingDef lighting) : _impl(std::make_unique<Impl>()) {
    _impl->lighting = lighting;
    _impl->lighting.lightDirection = lighting.lightDirection.Normalized();
}

SceneRenderer::~SceneRenderer() {
    Impl& s = *_impl;
    glDeleteVertexArrays(SHAPE_COUNT, s.meshVao);
    glDeleteBuffers(SHAPE_COUNT, s.meshVbo);
    GLuint vaos[] = {s.skyVao, s.groundVao, s.shadowVao, s.particleVao};
    glDeleteVertexArrays(4, vaos);
    GLuint buffers[] = {s.instanceVbo, s.skyVbo,    s.skyIbo,     s.groundVbo,
                        s.quadVbo,     s.shadowVbo, s.particleVbo};
    glDeleteBuffers(7, buffers);
    for (unsigned p : {s.meshProgram, s.skyProgram, s.sunlessSkyProgram, s.groundProgram,
                       s.stripeProgram, s.goalProgram, s.shadowProgram, s.particleProgram})
        if (p) glDeleteProgram(p);
}

void SceneRenderer::Prepare() {
    if (!_impl->setUp) _impl->Setup();
}

void SceneRenderer::Impl::Setup() {
    setUp = true;
    meshProgram = gl_util::MakeProgram("mesh", MESH_VS, MESH_FS);
    skyProgram =
        gl_util::MakeProgram("sky", SKY_VS, std::string("#version 300 es\n#define SUN\n") + SKY_FS);
    sunlessSkyProgram =
        gl_util::MakeProgram("sky", SKY_VS, std::string("#version 300 es\n") + SKY_FS);
    groundProgram =
        gl_util::MakeProgram("ground", GROUND_VS, std::string("#version 300 es\n") + GROUND_FS);
    stripeProgram = gl_util::MakeProgram(
        "ground", GROUND_VS, std::string("#version 300 es\n#define STRIPE\n") + GROUND_FS);
    goalProgram = gl_util::MakeProgram(
        "ground", GROUND_VS,
        std::string("#version 300 es\n#define STRIPE\n#define GOAL\n") + GROUND_FS);
    shadowProgram = gl_util::MakeProgram("shadow", SHADOW_VS, SHADOW_FS);
    particleProgram = gl_util::MakeProgram("particle", PARTICLE_VS, PARTICLE_FS);
    meshU.Find(meshProgram);
    groundU.Find(groundProgram);
    stripeU.Find(stripeProgram);
    goalU.Find(goalProgram);

    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(SHAPE_COUNT, meshVao);
    glGenBuffers(SHAPE_COUNT, meshVbo);
    for (int s = 0; s < SHAPE_COUNT; ++s) {
        const MeshData mesh = BuildMesh(static_cast<MeshShape>(s));
        std::vector<float> data;
        data.reserve(mesh.positions.size() * 7);
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const Vec3 p = mesh.positions[i], n = mesh.normals[i];
            data.insert(data.end(), {p.x, p.y, p.z, mesh.capSides[i], n.x, n.y, n.z});
        }
        meshVertices[s] = static_cast<int>(mesh.positions.size());
        glBindVertexArray(meshVao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo[s]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                     data.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                              reinterpret_cast<void*>(4 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = sizeof(MeshInstance);
        // Locations 2 to 9: three rows, three normal rows, the colour, the capsule ratio.
        const int sizes[] = {4, 4, 4, 3, 3, 3, 4, 1};
        size_t offset = 0;
        for (int a = 0; a < 8; ++a) {
            glEnableVertexAttribArray(2 + a);
            glVertexAttribPointer(2 + a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offset * sizeof(float)));
            glVertexAttribDivisor(2 + a, 1);
            offset += static_cast<size_t>(sizes[a]);
        }
    }

    const SkyDome dome = BuildSkyDome();
    skyIndices = static_cast<int>(dome.indices.size());
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &skyVbo);
    glGenBuffers(1, &skyIbo);
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.directions.size() * sizeof(float)),
                 dome.directions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(dome.indices.size() * sizeof(uint16_t)),
                 dome.indices.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &groundVao);
    glGenBuffers(1, &groundVbo);
    glBindVertexArray(groundVao);
    glBindBuffer(GL_ARRAY_BUFFER, groundVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);

    const std::vector<float> corners = DiscCorners();
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)),
                 corners.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &shadowVao);
    glGenBuffers(1, &shadowVbo);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    for (int a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(1 + a);
        glVertexAttribPointer(1 + a, a < 3 ? 4 : 1, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(a * 4 * sizeof(float)));
        glVertexAttribDivisor(1 + a, 1);
    }
    glBindVertexArray(0);
}

// The walk over the scene: what every active object shows this frame.
void SceneRenderer::Impl::Gather(const Scene& scene, const CameraView& view,
                                 const FramePoses& poses, float blend) {
    for (auto& list : meshes) list.clear();
    for (auto& order : meshOrder) order.clear();
    plainParticles.clear();
    glowParticles.clear();
    fields.clear();
    shadowCasters.clear();
    // The scene's own list of looks: no search through every component of every object.
    const SceneObject* shifted = nullptr;
    PoseShift shift;
    for (const SceneLook& look : scene_looks::Of(scene)) {
        const Component& component = *look.component;
        const SceneObject& object = component.GetObject();
        if (component.IsDestroyed() || !object.ActiveInHierarchy() || object.IsDestroyed())
            continue;
        // Looks of one object sit side by side: one shift each.
        if (&object != shifted) {
            shift = poses.Shift(object, blend);
            shifted = &object;
        }
        switch (look.kind) {
        case SceneLook::Kind::Mesh:
            GatherMesh(static_cast<const MeshRenderer&>(component), view, shift);
            break;
        case SceneLook::Kind::Particles: {
            const auto& effect = static_cast<const ParticleEffect&>(component);
            if (effect.ParticleCount() > 0)
                GatherParticles(effect, object.GetComponent<ParticleLook>(), shift);
            break;
        }
        case SceneLook::Kind::Ground: {
            const auto& ground = static_cast<const GroundLook&>(component);
            fields.push_back(
                {&ground, shift.Point(object.GetTransform().TransformPoint(ground.Def().center))});
            break;
        }
        }
    }
    // Nearest first: a pixel an earlier mesh covers fails the depth test before it is shaded.
    for (size_t s = 0; s < meshes.size(); ++s) {
        auto& order = meshOrder[s];
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        sortedMeshes[s].clear();
        for (const auto& [depth, index] : order) sortedMeshes[s].push_back(meshes[s][index]);
        std::swap(meshes[s], sortedMeshes[s]);
    }
    // Shadows once the fields are known: each falls on the highest field below it.
    shadows.clear();
    for (const ShadowCaster& caster : shadowCasters) {
        const Vec3 c = caster.center;
        const float ground = GroundBelow(c);
        if (!std::isfinite(ground)) continue;
        const float height = std::max(c.y - ground, 0.0f);
        const float radius = caster.radius * (1 + height * 0.03f);
        const float alpha = Clamp(0.55f - height * 0.02f, 0.15f, 0.55f);
        if (Distance({c.x, ground, c.z}, eye) - radius > fog.end) continue;
        shadows.push_back({{c.x, ground + 0.12f, c.z, radius}, alpha});
    }
}

void SceneRenderer::Impl::GatherMesh(const MeshRenderer& mesh, const CameraView& view,
                                     const PoseShift& shift) {
    if (!mesh.Visible()) return;
    // An invisible mesh may still cast a shadow: a figure's one blob, say.
    if (mesh.Def().shadowRadius > 0)
        shadowCasters.push_back({shift.Point(mesh.WorldCenter()), mesh.Def().shadowRadius});
    if (mesh.Color().a <= 0) return;
    MeshInstance instance{};
    mesh.WorldMatrix(instance.rows);
    ShiftRows(instance.rows, shift);
    if (Culled(instance.rows, view, fog.end)) return;
    NormalRows(instance.rows, instance.normalRows);
    const RenderColor c = mesh.Color();
    std::copy_n(&c.r, 4, instance.color);
    const Vec3 size = mesh.Def().size;
    instance.capsule =
        mesh.Def().shape == MeshShape::Capsule && size.y > 0 ? Clamp(size.x / size.y, 0, 1) : 1;
    const size_t shape = static_cast<size_t>(mesh.Def().shape);
    const Vec3 at{instance.rows[3], instance.rows[7], instance.rows[11]};
    meshOrder[shape].push_back(
        {Dot(at - view.eye, view.forward), static_cast<uint32_t>(meshes[shape].size())});
    meshes[shape].push_back(instance);
}

float SceneRenderer::Impl::GroundBelow(Vec3 p) const {
    float best = -INFINITY;
    for (const Field& f : fields) {
        const GroundLookDef& d = f.look->Def();
        const float along = p.z - f.top.z;
        if (std::fabs(p.x - f.top.x) > d.width * 0.5f || along < -d.length * 0.5f ||
            (!d.endless && along > d.length * 0.5f))
            continue;
        if (f.top.y <= p.y + 0.5f) best = std::max(best, f.top.y);
    }
    return best;
}

// Particles simulated in the effect's own space move with its drawn pose; world-space ones stay
// where the last frame left them.
void SceneRenderer::Impl::GatherParticles(const ParticleEffect& effect, const ParticleLook* look,
                                          const PoseShift& shift) {
    const ParticleLookDef def = look ? look->Def() : ParticleLookDef{};
    auto& out = def.additive ? glowParticles : plainParticles;
    // Velocities of locally simulated particles turn with the effect.
    const bool local = effect.Def().simulationSpace == ParticleSimulationSpace::Local;
    const Quat turn = local ? effect.GetTransform().Rotation() : Quat::Identity();
    const PoseShift drawn = local ? shift : PoseShift{};
    for (const Particle& p : effect.Particles()) {
        const float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
        const RenderColor lifeColor = Mix(def.startColor, def.endColor, t);
        const float size = p.size * def.sizeScale * (1 + (def.endSize - 1) * t);
        if (size <= 0) continue;
        const Vec3 at = drawn.Point(effect.WorldPosition(p));
        const Vec3 v = drawn.Direction(turn * p.velocity);
        // A streak reaches back along its velocity; a dot only its half size.
        const float reach = size * 0.5f + v.Length() * std::max(def.stretch, 0.0f);
        if (Distance(at, eye) - reach > fog.end) continue;
        const float alpha = p.color.a * lifeColor.a;
        if (alpha <= UNSEEN_ALPHA) continue;
        // Only dots are cut to their reach: a streak, a few pixels across, keeps its whole quad
        // (its slopes across so thin a quad move with its corners, and with them its pixels).
        // Whatever the vertex shader may take for a streak counts as one.
        const bool dot = def.stretch <= 0 || (v * def.stretch).SqrLength() < 0.5e-6f;
        out.push_back(
            {{at.x, at.y, at.z, size},
             {p.color.r * lifeColor.r, p.color.g * lifeColor.g, p.color.b * lifeColor.b, alpha},
             {v.x, v.y, v.z, def.stretch},
             dot ? DotReach(alpha) : 1});
    }
}

void SceneRenderer::Impl::SetLighting(const Uniforms& u, const CameraView& view) const {
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, view.viewProjection.m);
    SetVec3(u.lightDir, lighting.lightDirection);
    SetVec3(u.eye, view.eye);
    SetColor3(u.ambientSky, lighting.ambientSky);
    SetColor3(u.ambientGround, lighting.ambientGround);
    SetColor3(u.fogColor, lighting.skyHorizon);
    glUniform2f(u.fog, fog.start, 1 / (fog.end - fog.start));
}

// Level ground faces straight up: the sun's share and the sky's light, as a face would get.
Vec3 SceneRenderer::Impl::GroundLight() const {
    const float sun = std::max(-lighting.lightDirection.y, 0.0f);
    const RenderColor& sky = lighting.ambientSky;
    return {sky.r * 0.6f + sun * 0.7f, sky.g * 0.6f + 0.97f * sun * 0.7f,
            sky.b * 0.6f + 0.9f * sun * 0.7f};
}

void SceneRenderer::Impl::DrawSky(const CameraView& view) {
    // The glow adds under a twentieth of a level from 55 degrees off the sun: a view whose
    // every ray is further off than that is drawn without it.
    const float halfDiagonal =
        std::atan(view.tanHalfFovY * std::sqrt(1 + view.aspect * view.aspect));
    const float offSun = std::acos(Clamp(Dot(view.forward, -lighting.lightDirection), -1, 1));
    const unsigned program = offSun - halfDiagonal > 55 * DEG2RAD ? sunlessSkyProgram : skyProgram;
    glUseProgram(program);
    glUniformMatrix4fv(gl_util::Uniform(program, "uViewProj"), 1, GL_FALSE, view.viewProjection.m);
    SetVec3(gl_util::Uniform(program, "uEye"), view.eye);
    SetColor3(gl_util::Uniform(program, "uTop"), lighting.skyTop);
    SetColor3(gl_util::Uniform(program, "uHorizon"), lighting.skyHorizon);
    SetVec3(gl_util::Uniform(program, "uSun"), lighting.lightDirection);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao);
    glDrawElements(GL_TRIANGLES, skyIndices, GL_UNSIGNED_SHORT, nullptr);
    glDepthMask(GL_TRUE);
}

namespace {

// Triangles of a level quad, cut into cells of at most `cell` units a side (64 a side at most),
// so that the haze worked out at their corners blends true across them.
void AddGrid(std::vector<float>& out, float x0, float x1, float y, float z0, float z1, float cell) {
    auto cuts = [&](float from, float to) {
        return std::clamp(static_cast<int>(std::ceil((to - from) / cell)), 1, 64);
    };
    const int nx = cuts(x0, x1), nz = cuts(z0, z1);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            const float a0 = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(nx);
            const float a1 = x0 + (x1 - x0) * static_cast<float>(i + 1) / static_cast<float>(nx);
            const float b0 = z0 + (z1 - z0) * static_cast<float>(j) / static_cast<float>(nz);
            const float b1 = z0 + (z1 - z0) * static_cast<float>(j + 1) / static_cast<float>(nz);
            const float v[] = {a0, y, b0, a1, y, b0, a1, y, b1, a0, y, b0, a1, y, b1, a0, y, b1};
            out.insert(out.end(), std::begin(v), std::end(v));
        }
}

// Rings around the eye on the plane at `y`: a disc out to where the haze starts (none inside),
// then rings evenly spaced in distance from the eye out to where it is whole, the last one
// around that circle; the sky's fog is beyond. Fine enough that the haze blended between the
// corners is within a level of the per-pixel haze.
constexpr int HAZE_RINGS = 24;
constexpr int GROUND_SEGMENTS = 48;
// Cells wholly outside the view are left out: most of the rings are behind the eye or to its
// sides, and every triangle costs the rasteriser its setup even where it draws nothing.
void AddRings(std::vector<float>& out, const CameraView& view, float y, float fogStart,
              float fogEnd) {
    const float pi = 3.14159265f;
    const Vec3 eye = view.eye;
    const float tx = view.tanHalfFovY * view.aspect, ty = view.tanHalfFovY;
    // All of the corners beyond one of the frustum's side planes (through the eye) or behind
    // its near plane.
    auto hidden = [&](std::initializer_list<Vec3> corners) {
        bool left = true, right = true, top = true, bottom = true, behind = true;
        for (const Vec3& c : corners) {
            const Vec3 d = c - eye;
            const float z = Dot(d, view.forward), x = Dot(d, view.right), u = Dot(d, view.up);
            left = left && -x > z * tx;
            right = right && x > z * tx;
            top = top && u > z * ty;
            bottom = bottom && -u > z * ty;
            behind = behind && z < view.nearPlane;
        }
        return left || right || top || bottom || behind;
    };
    const float height = std::fabs(eye.y - y);
    auto reach = [&](float distance) {
        return std::sqrt(std::max(distance * distance - height * height, 0.0f));
    };
    auto point = [&](float radius, int segment) {
        const float a = 2 * pi * static_cast<float>(segment) / GROUND_SEGMENTS;
        return Vec3{eye.x + radius * std::cos(a), y, eye.z + radius * std::sin(a)};
    };
    auto add = [&](Vec3 a, Vec3 b, Vec3 c) {
        out.insert(out.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    };
    const Vec3 centre{eye.x, y, eye.z};
    float inner = reach(fogStart);
    for (int s = 0; s < GROUND_SEGMENTS && inner > 0; ++s) {
        const Vec3 a = point(inner, s + 1), b = point(inner, s);
        if (!hidden({centre, a, b})) add(centre, a, b);
    }
    for (int k = 0; k < HAZE_RINGS; ++k) {
        float outer =
            reach(fogStart + (fogEnd - fogStart) * static_cast<float>(k + 1) / HAZE_RINGS);
        if (k + 1 == HAZE_RINGS) outer /= std::cos(pi / GROUND_SEGMENTS); // around the circle
        if (outer <= inner) continue;
        for (int s = 0; s < GROUND_SEGMENTS; ++s) {
            const Vec3 i0 = point(inner, s), i1 = point(inner, s + 1);
            const Vec3 o0 = point(outer, s), o1 = point(outer, s + 1);
            if (inner > 0) {
                if (hidden({i0, i1, o0, o1})) continue;
                add(i0, i1, o1);
                add(i0, o1, o0);
            } else if (!hidden({centre, o0, o1})) {
                add(centre, o1, o0);
            }
        }
        inner = outer;
    }
}

RenderColor Lit(RenderColor c, Vec3 light) {
    return {c.r * light.x, c.g * light.y, c.b * light.z, c.a};
}

// Splits level triangles at z0 and z1: the parts between go to `band`, the rest to `rest`.
// A cut edge is cut at the same point from either side, so the pieces meet without cracks.
void SplitBand(const std::vector<float>& triangles, float z0, float z1, std::vector<float>& rest,
               std::vector<float>& band) {
    // A triangle cut by two levels keeps at most five corners: no heap per cut.
    struct Polygon {
        std::array<Vec3, 8> v;
        size_t n = 0;
        size_t size() const { return n; }
        const Vec3& operator[](size_t i) const { return v[i]; }
        void push_back(Vec3 p) { v[n++] = p; }
    };
    auto cross = [](Vec3 p, Vec3 q, float z) {
        if (q.x < p.x || (q.x == p.x && q.z < p.z)) std::swap(p, q);
        const float t = (z - p.z) / (q.z - p.z);
        return Vec3{p.x + (q.x - p.x) * t, p.y, z};
    };
    // The part of `poly` on one side of z = at: above it, or below it.
    auto clip = [&](const Polygon& poly, float at, bool above) {
        Polygon out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Vec3 p = poly[i], q = poly[(i + 1) % poly.size()];
            const bool pIn = above ? p.z >= at : p.z <= at, qIn = above ? q.z >= at : q.z <= at;
            if (pIn) out.push_back(p);
            if (pIn != qIn) out.push_back(cross(p, q, at));
        }
        return out;
    };
    auto emit = [](const Polygon& poly, std::vector<float>& out) {
        for (size_t i = 1; i + 1 < poly.size(); ++i)
            for (const Vec3& v : {poly[0], poly[i], poly[i + 1]})
                out.insert(out.end(), {v.x, v.y, v.z});
    };
    for (size_t t = 0; t + 9 <= triangles.size(); t += 9) {
        const float lo = std::min({triangles[t + 2], triangles[t + 5], triangles[t + 8]});
        const float hi = std::max({triangles[t + 2], triangles[t + 5], triangles[t + 8]});
        if (hi <= z0 || lo >= z1) {
            rest.insert(rest.end(), triangles.begin() + static_cast<std::ptrdiff_t>(t),
                        triangles.begin() + static_cast<std::ptrdiff_t>(t + 9));
            continue;
        }
        Polygon tri;
        for (size_t k = t; k < t + 9; k += 3)
            tri.push_back({triangles[k], triangles[k + 1], triangles[k + 2]});
        emit(clip(tri, z0, false), rest);
        emit(clip(clip(tri, z0, true), z1, false), band);
        emit(clip(tri, z1, true), rest);
    }
}

// More painted lines in view than this (a spacing far finer than the course's) are not cut out
// of the ground: it is drawn whole with the lines' shader.
constexpr float MAX_STRIPE_BANDS = 32;

} // namespace

void SceneRenderer::Impl::DrawFields(const CameraView& view, SceneDrawStats& stats) {
    if (fields.empty()) return;
    // The first field is part of one plane, the land around it in its surround colour, so the
    // ground costs one pass over the pixels it covers; the plane ends where the fog is whole.
    // Any further field is a plane of its own.
    const float reach = view.farPlane * 1.5f;
    const float cell = (fog.end - fog.start) / HAZE_RINGS;
    auto farEnd = [&](const Field& f) {
        const GroundLookDef& d = f.look->Def();
        // An endless field reaches past whatever the camera sees.
        return d.endless ? std::max(f.top.z + d.length * 0.5f, view.eye.z + reach)
                         : f.top.z + d.length * 0.5f;
    };
    // How far along a level plane one pixel reaches at a distance, from the eye's height.
    const float pixelSlope =
        2 * view.tanHalfFovY / static_cast<float>(std::max(viewHeight, 1)); // radians a pixel
    GroundScratch& g = groundScratch;
    std::vector<float>& corners = g.corners;
    std::vector<float>& plane = g.plane;
    std::vector<float>& band = g.band;
    std::vector<float>& rest = g.rest;
    std::vector<float>& plain = g.plain;
    std::vector<float>& stripes = g.stripes;
    std::vector<float>& cut = g.cut;
    using Range = GroundScratch::Range;
    std::vector<GroundScratch::FieldRanges>& ranges = g.ranges;
    corners.clear();
    ranges.clear();
    auto range = [&](const std::vector<float>& part) {
        const Range r{static_cast<GLint>(corners.size() / 3),
                      static_cast<GLsizei>(part.size() / 3)};
        corners.insert(corners.end(), part.begin(), part.end());
        return r;
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const GroundLookDef& d = f.look->Def();
        plane.clear();
        if (i > 0)
            AddGrid(plane, f.top.x - d.width * 0.5f, f.top.x + d.width * 0.5f, f.top.y,
                    f.top.z - d.length * 0.5f, farEnd(f), cell);
        else if (std::fabs(view.eye.y - f.top.y) < fog.end) // all fog from higher up
            AddRings(plane, view, f.top.y, fog.start, fog.end);
        // The goal's band and the painted lines' bands, each the line's half width and the
        // blur of its edge, which widens with the line's distance as the ground tilts away (a
        // pixel's reach along z, four times).
        const float height = std::max(std::fabs(view.eye.y - f.top.y), 0.05f);
        auto halfWidth = [&](float z, float line) {
            const float distance = std::hypot(z - view.eye.z, height);
            return line + 4 * std::max(distance * distance / height * pixelSlope, 0.01f);
        };
        GroundScratch::FieldRanges r;
        const std::vector<float>* left = &plane;
        if (const SceneObject* goal = d.goal.Get()) {
            const float z = goal->GetTransform().Position().z;
            const float half = halfWidth(z, 1.2f);
            band.clear();
            rest.clear();
            SplitBand(plane, z - half, z + half, rest, band);
            r.goal = range(band);
            left = &rest;
        }
        // Lines from the start on, every spacing, where this frame's ground reaches.
        float lo = INFINITY, hi = -INFINITY;
        for (size_t v = 2; v < left->size(); v += 3) {
            lo = std::min(lo, (*left)[v]);
            hi = std::max(hi, (*left)[v]);
        }
        const SceneObject* start = d.start.Get();
        const float first = start ? start->GetTransform().Position().z : 0;
        const float spacing = std::max(d.stripeSpacing, 0.01f);
        const float from = std::max(std::floor((lo - first) / spacing), 0.0f);
        const float to = std::ceil((hi - first) / spacing);
        stripes.clear();
        if (!left->empty() && to - from > MAX_STRIPE_BANDS) {
            stripes = *left; // too many to cut out: all of it gets the lines' shader
        } else if (!left->empty()) {
            plain = *left;
            for (float k = from; k <= to; ++k) {
                const float z = first + k * spacing;
                const float half = halfWidth(z, d.stripeWidth * 0.5f);
                if (z + half <= lo || z - half >= hi) continue;
                cut.clear();
                SplitBand(plain, z - half, z + half, cut, stripes);
                std::swap(plain, cut);
            }
            r.plain = range(plain);
        }
        r.stripe = range(stripes);
        ranges.push_back(r);
    }
    gl_util::Upload(GL_ARRAY_BUFFER, groundVbo, corners.data(), corners.size() * sizeof(float),
                    groundCapacity);
    glBindVertexArray(groundVao);
    const Vec3 light = GroundLight();
    const std::pair<unsigned, const Uniforms*> programs[] = {
        {groundProgram, &groundU}, {stripeProgram, &stripeU}, {goalProgram, &goalU}};
    for (int p = 0; p < 3; ++p) {
        const unsigned program = programs[p].first;
        glUseProgram(program);
        SetLighting(*programs[p].second, view);
        for (size_t i = 0; i < fields.size(); ++i) {
            const Range r = p == 0 ? ranges[i].plain : p == 1 ? ranges[i].stripe : ranges[i].goal;
            if (r.count == 0) continue;
            const Field& f = fields[i];
            const GroundLookDef& d = f.look->Def();
            glUniform4f(gl_util::Uniform(program, "uRect"), f.top.x - d.width * 0.5f,
                        f.top.z - d.length * 0.5f, f.top.x + d.width * 0.5f, farEnd(f));
            SetColor3(gl_util::Uniform(program, "uSurround"), Lit(d.surround, light));
            SetColor3(gl_util::Uniform(program, "uGrass"), Lit(d.grass, light));
            SetColor3(gl_util::Uniform(program, "uGrassAlt"), Lit(d.grassAlt, light));
            const RenderColor stripe = Lit(d.stripe, light);
            glUniform4f(gl_util::Uniform(program, "uStripe"), stripe.r, stripe.g, stripe.b,
                        stripe.a);
            const SceneObject* start = d.start.Get();
            glUniform1f(gl_util::Uniform(program, "uStart"),
                        start ? start->GetTransform().Position().z : 0);
            const float spacing = std::max(d.stripeSpacing, 0.01f);
            glUniform2f(gl_util::Uniform(program, "uSpacing"), spacing, 1 / spacing);
            glUniform1f(gl_util::Uniform(program, "uStripeWidth"), d.stripeWidth);
            if (const SceneObject* goal = d.goal.Get()) {
                SetColor3(gl_util::Uniform(program, "uGoalColor"), Lit(d.goalColor, light));
                SetVec3(gl_util::Uniform(program, "uWhite"), light);
                glUniform1f(gl_util::Uniform(program, "uGoal"), goal->GetTransform().Position().z);
            }
            glDrawArrays(GL_TRIANGLES, r.first, r.count);
            ++stats.drawCalls;
        }
    }
}

void SceneRenderer::Impl::DrawShadows(const CameraView& view, SceneDrawStats& stats) {
    stats.shadows = static_cast<int>(shadows.size());
    if (shadows.empty()) return;
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(gl_util::Uniform(shadowProgram, "uViewProj"), 1, GL_FALSE,
                       view.viewProjection.m);
    gl_util::Upload(GL_ARRAY_BUFFER, shadowVbo, shadows.data(),
                    shadows.size() * sizeof(ShadowInstance), shadowCapacity);
    glBindVertexArray(shadowVao);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, DISC_VERTICES, static_cast<GLsizei>(shadows.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
}

void SceneRenderer::Impl::DrawMeshes(const CameraView& view, SceneDrawStats& stats) {
    glUseProgram(meshProgram);
    SetLighting(meshU, view);
    glEnable(GL_CULL_FACE);
    // Faces run clockwise on screen from the front: the engine's axes are left-handed.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    for (int s = 0; s < SHAPE_COUNT; ++s) {
        const auto& list = meshes[static_cast<size_t>(s)];
        if (list.empty()) continue;
        stats.meshes += static_cast<int>(list.size());
        gl_util::Upload(GL_ARRAY_BUFFER, instanceVbo, list.data(),
                        list.size() * sizeof(MeshInstance), instanceCapacity);
        glBindVertexArray(meshVao[s]);
        glDrawArraysInstanced(GL_TRIANGLES, 0, meshVertices[s], static_cast<GLsizei>(list.size()));
        ++stats.drawCalls;
    }
    glDisable(GL_CULL_FACE);
}

void SceneRenderer::Impl::DrawParticles(const CameraView& view, SceneDrawStats& stats) {
    if (plainParticles.empty() && glowParticles.empty()) return;
    glUseProgram(particleProgram);
    glUniformMatrix4fv(gl_util::Uniform(particleProgram, "uViewProj"), 1, GL_FALSE,
                       view.viewProjection.m);
    SetVec3(gl_util::Uniform(particleProgram, "uRight"), view.right);
    SetVec3(gl_util::Uniform(particleProgram, "uUp"), view.up);
    SetVec3(gl_util::Uniform(particleProgram, "uEye"), view.eye);
    glBindVertexArray(particleVao);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (int pass = 0; pass < 2; ++pass) {
        const auto& list = pass == 0 ? plainParticles : glowParticles;
        if (list.empty()) continue;
        stats.particles += static_cast<int>(list.size());
        glBlendFunc(GL_SRC_ALPHA, pass == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        gl_util::Upload(GL_ARRAY_BUFFER, particleVbo, list.data(),
                        list.size() * sizeof(ParticleInstance), particleCapacity);
        glDrawArraysInstanced(GL_TRIANGLES, 0, DISC_VERTICES, static_cast<GLsizei>(list.size()));
        ++stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::Draw(const Scene& scene, int width, int height, const FramePoses& poses,
                         float blend) {
    _stats = {};
    Impl& s = *_impl;
    glViewport(0, 0, width, height);
    glClearColor(s.lighting.skyHorizon.r, s.lighting.skyHorizon.g, s.lighting.skyHorizon.b, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Camera* camera = Camera::Main(scene);
    if (!camera) return;
    // Made on the first frame with a camera: the loading screen shows sooner without them.
    if (!s.setUp) s.Setup();
    const CameraView view =
        MakeCameraView(*camera, static_cast<float>(width) / static_cast<float>(std::max(height, 1)),
                       poses.Shift(camera->GetObject(), blend));
    s.fog = Fog(s.lighting, view);
    s.eye = view.eye;
    s.viewHeight = height;
    s.Gather(scene, view, poses, blend);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Opaque things nearest first, so hidden pixels are rejected before they are shaded: the
    // meshes, the ground, then the sky behind everything; blended things after.
    s.DrawMeshes(view, _stats);
    s.DrawFields(view, _stats);
    s.DrawSky(view);
    s.DrawShadows(view, _stats);
    s.DrawParticles(view, _stats);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    _stats.drawCalls += 1; // the sky
}
