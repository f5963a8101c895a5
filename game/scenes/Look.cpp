#include "game/scenes/Look.h"

#include "engine/core/Scene.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/render/GroundLook.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleLook.h"
#include "engine/render/RenderAssets.h"
#include "game/gameflow/Stage.h"
#include "game/scenes/GameScene.h"
#include "game/throw/Chainsaw.h"
#include "game/throw/Thrower.h"
#include "game/world/Course.h"
#include "game/world/Ground.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"
#include "game/world/Spectator.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace {

// The palette: saturated, light and few, so every prop reads at a glance on a phone.
namespace palette {
constexpr RenderColor SAW_BODY = Rgb(0xff7a1a);
constexpr RenderColor SAW_DARK = Rgb(0x2e2f36);
constexpr RenderColor SAW_BAR = Rgb(0xd5dde6);
constexpr RenderColor SAW_TEETH = Rgb(0x565c66);
constexpr RenderColor SKIN = Rgb(0xffc99a);
constexpr RenderColor HAIR = Rgb(0x5a3a22);
constexpr RenderColor EYES = Rgb(0x1d1d26);
constexpr RenderColor JEANS = Rgb(0x2f4fa8);
constexpr RenderColor SHIRT = Rgb(0xff4757);
constexpr RenderColor SHOES = Rgb(0x333344);
constexpr RenderColor BRICKS[] = {Rgb(0xe0603f), Rgb(0xc94f33), Rgb(0xee7551)};
constexpr RenderColor BLOCKS[] = {Rgb(0xffc83d), Rgb(0x3fa9ff), Rgb(0xff5d8f), Rgb(0x58d26b)};
constexpr RenderColor WOOD = Rgb(0xd69a4c);
constexpr RenderColor WOOD_DARK = Rgb(0x9a6431);
constexpr RenderColor BARRIER_RED = Rgb(0xf03c3c);
constexpr RenderColor BARRIER_WHITE = Rgb(0xf6f6f6);
constexpr RenderColor CROWD[] = {Rgb(0x9b59ff), Rgb(0x00c2a8), Rgb(0xffb020),
                                 Rgb(0xff6b9d), Rgb(0x4a90e2), Rgb(0x7ed957)};
constexpr RenderColor POST = Rgb(0xffffff);
constexpr RenderColor BANNER = Rgb(0xffd23f);
constexpr RenderColor PLATFORM = Rgb(0xb0b8c4);
constexpr RenderColor TRUNK = Rgb(0x8a5a33);
constexpr RenderColor LEAVES[] = {Rgb(0x2fa84f), Rgb(0x45b85a), Rgb(0x268c43)};
} // namespace palette

MeshRenderer& Add(SceneObject& o, MeshRendererDef def) { return o.AddComponent<MeshRenderer>(def); }

// A capsule from `a` to `b` in the object's axes.
void Limb(SceneObject& o, Vec3 a, Vec3 b, float thickness, RenderColor color) {
    const Vec3 d = b - a;
    const float length = d.Length();
    if (length <= 0) return;
    const Vec3 dir = d / length;
    const Vec3 axis = Cross(Vec3::Up(), dir);
    const float angle = std::acos(Clamp(Dot(Vec3::Up(), dir), -1, 1)) * RAD2DEG;
    const Quat turn = axis.SqrLength() > 1e-8f
                          ? Quat::AngleAxis(angle, axis.Normalized())
                          : Quat::AngleAxis(dir.y < 0 ? 180 : 0, Vec3::Right());
    Add(o, {.shape = MeshShape::Capsule,
            .size = {thickness, length + thickness, thickness},
            .center = (a + b) * 0.5f,
            .rotation = turn.EulerAngles(),
            .color = color});
}

SceneObject* ChildNamed(SceneObject& o, std::string_view name) {
    for (Transform* c : o.GetTransform().Children())
        if (c->GetObject().Name() == name) return &c->GetObject();
    return nullptr;
}

uint32_t Hash(Vec3 p) {
    auto i = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(std::floor(v * 4))); };
    uint32_t h = i(p.x) * 73856093u ^ i(p.y) * 19349663u ^ i(p.z) * 83492791u;
    h ^= h >> 13;
    return h * 0x5bd1e995u;
}

// ---- The chainsaw: an orange motor with a black handle, a steel bar and its chain of teeth.

void DressChainsaw(SceneObject& saw) {
    if (SceneObject* engine = ChildNamed(saw, "Engine")) {
        Add(*engine,
            {.size = {1.0f, 0.95f, 1.4f}, .color = palette::SAW_BODY, .shadowRadius = 1.8f});
        Add(*engine, {.size = {1.04f, 0.35f, 0.9f},
                      .center = {0, 0.32f, -0.1f},
                      .color = palette::SAW_DARK});
        Add(*engine, {.shape = MeshShape::Cylinder,
                      .size = {0.6f, 0.2f, 0.6f},
                      .center = {0.55f, 0, -0.1f},
                      .rotation = {0, 0, 90},
                      .color = palette::SAW_DARK});
        Add(*engine,
            {.size = {0.9f, 0.2f, 0.2f}, .center = {0, -0.2f, 0.75f}, .color = palette::SAW_DARK});
    }
    if (SceneObject* handle = ChildNamed(saw, "Handle")) {
        Add(*handle, {.shape = MeshShape::Capsule,
                      .size = {0.26f, 1.0f, 0.26f},
                      .center = {0, 0.15f, 0},
                      .rotation = {90, 0, 0},
                      .color = palette::SAW_DARK});
        for (float z : {-0.4f, 0.4f})
            Add(*handle, {.size = {0.22f, 0.4f, 0.18f},
                          .center = {0, -0.05f, z},
                          .color = palette::SAW_DARK});
    }
    if (SceneObject* bar = ChildNamed(saw, "Bar")) {
        Add(*bar, {.size = {0.14f, 0.45f, 2.4f}, .color = palette::SAW_BAR});
        Add(*bar, {.shape = MeshShape::Cylinder,
                   .size = {0.45f, 0.14f, 0.45f},
                   .center = {0, 0, 1.2f},
                   .rotation = {0, 0, 90},
                   .color = palette::SAW_BAR});
    }
    // The chain: a dark band and teeth standing out of it like saw teeth.
    for (const char* name : {"TeethTop", "TeethBottom"}) {
        SceneObject* row = ChildNamed(saw, name);
        if (!row) continue;
        const float side = std::string_view(name) == "TeethTop" ? 1.0f : -1.0f;
        Add(*row, {.size = {0.2f, 0.06f, 2.4f},
                   .center = {0, -side * 0.05f, 0},
                   .color = palette::SAW_TEETH});
        for (int i = 0; i < 9; ++i)
            Add(*row, {.shape = MeshShape::Cone,
                       .size = {0.2f, 0.2f, 0.2f},
                       .center = {0, side * 0.03f, -1.1f + 0.275f * static_cast<float>(i)},
                       .rotation = {side > 0 ? 30.0f : 150.0f, 0, 0},
                       .color = palette::SAW_TEETH});
    }
    if (SceneObject* tip = ChildNamed(saw, "TeethTip"))
        for (float y : {-0.2f, 0.0f, 0.2f})
            Add(*tip, {.shape = MeshShape::Cone,
                       .size = {0.2f, 0.22f, 0.2f},
                       .center = {0, y, 0.02f},
                       .rotation = {90, 0, 0},
                       .color = palette::SAW_TEETH});
}

// ---- People: the thrower and the crowd, round-limbed toy figures.

void Figure(SceneObject& root, SceneObject* body, SceneObject* head, RenderColor shirt,
            float scale) {
    for (float x : {-0.35f, 0.35f}) {
        Limb(root, Vec3{x, 0.35f, 0} * scale, Vec3{x, 1.7f, 0} * scale, 0.5f * scale,
             palette::JEANS);
        Add(root, {.size = Vec3{0.5f, 0.3f, 0.75f} * scale,
                   .center = Vec3{x, 0.15f, 0.12f} * scale,
                   .color = palette::SHOES});
    }
    SceneObject& b = body ? *body : root;
    const Vec3 bodyAt = body ? Vec3{} : Vec3{0, 2.6f, 0} * scale;
    Add(b, {.shape = MeshShape::Capsule,
            .size = Vec3{1.4f, 2.1f, 0.95f} * scale,
            .center = bodyAt,
            .color = shirt});
    SceneObject& h = head ? *head : root;
    const Vec3 headAt = head ? Vec3{} : Vec3{0, 4.5f, 0} * scale;
    Add(h, {.shape = MeshShape::Sphere,
            .size = Vec3{1.1f, 1.15f, 1.1f} * scale,
            .center = headAt,
            .color = palette::SKIN});
    Add(h, {.shape = MeshShape::Sphere,
            .size = Vec3{1.16f, 0.7f, 1.16f} * scale,
            .center = headAt + Vec3{0, 0.3f, -0.06f} * scale,
            .color = palette::HAIR});
    for (float x : {-0.2f, 0.2f})
        Add(h, {.shape = MeshShape::Sphere,
                .size = Vec3{0.14f, 0.18f, 0.1f} * scale,
                .center = headAt + Vec3{x, 0.05f, 0.52f} * scale,
                .color = palette::EYES});
}

void DressThrower(SceneObject& man) {
    Figure(man, ChildNamed(man, "Body"), ChildNamed(man, "Head"), palette::SHIRT, 1);
    Add(man, {.shape = MeshShape::Cylinder,
              .size = {0.01f, 0.01f, 0.01f},
              .color = {0, 0, 0, 0},
              .shadowRadius = 2.2f});
    SceneObject* arms = ChildNamed(man, "Arms");
    if (!arms) return;
    // Both arms reach for the grip at the hand, so the saw is held out in front.
    const Vec3 grip = ChildNamed(*arms, "Hand")
                          ? ChildNamed(*arms, "Hand")->GetTransform().LocalPosition()
                          : Vec3{1.8f, -0.3f, 0.9f};
    Limb(*arms, {0.75f, 0, 0}, grip, 0.42f, palette::SHIRT);
    Limb(*arms, {-0.75f, 0, 0}, grip + Vec3{-0.35f, 0, 0.1f}, 0.42f, palette::SHIRT);
    Add(*arms, {.shape = MeshShape::Sphere,
                .size = {0.5f, 0.5f, 0.5f},
                .center = grip,
                .color = palette::SKIN});
    Add(*arms, {.shape = MeshShape::Sphere,
                .size = {0.5f, 0.5f, 0.5f},
                .center = grip + Vec3{-0.35f, 0, 0.1f},
                .color = palette::SKIN});
}

void DressSpectator(SceneObject& fan) {
    const uint32_t h = Hash(fan.GetTransform().Position());
    const RenderColor shirt = palette::CROWD[h % std::size(palette::CROWD)];
    const float scale = 0.85f + 0.1f * static_cast<float>((h >> 8) % 3);
    Figure(fan, nullptr, nullptr, shirt, scale);
    Add(fan, {.shape = MeshShape::Cylinder,
              .size = {0.01f, 0.01f, 0.01f},
              .color = {0, 0, 0, 0},
              .shadowRadius = 1.6f * scale});
    if (SceneObject* arms = ChildNamed(fan, "Arms"))
        for (float x : {-0.75f, 0.75f}) {
            Limb(*arms, {x, 0, 0}, {x * 1.15f, -1.6f, 0}, 0.38f, shirt);
            Add(*arms, {.shape = MeshShape::Sphere,
                        .size = {0.4f, 0.4f, 0.4f},
                        .center = {x * 1.15f, -1.75f, 0},
                        .color = palette::SKIN});
        }
}

// ---- Props: brick walls and block towers, crates and striped barriers, and their pieces.

void BoxesOf(SceneObject& o, RenderColor color) {
    // Gathered first: adding the meshes grows the list being walked.
    std::vector<MeshRendererDef> boxes;
    for (const auto& c : o.Components())
        if (const auto* box = dynamic_cast<const BoxCollider*>(c.get()))
            boxes.push_back({.size = box->Size(), .center = box->Center(), .color = color});
    for (const MeshRendererDef& def : boxes) Add(o, def);
}

void DressWall(SceneObject& wall) {
    const BoxCollider* first = wall.GetComponent<BoxCollider>();
    const bool tower = first && std::fabs(first->Size().x - first->Size().z) < 0.01f;
    int n = 0;
    auto colour = [&](int i) {
        return tower ? palette::BLOCKS[static_cast<size_t>(i) % std::size(palette::BLOCKS)]
                     : palette::BRICKS[static_cast<size_t>(i) % std::size(palette::BRICKS)];
    };
    BoxesOf(wall, colour(n++));
    for (Transform* c : wall.GetTransform().Children())
        if (c->GetObject().Name() == "Brick") BoxesOf(c->GetObject(), colour(n++));
}

void Crate(SceneObject& o, Vec3 size, Vec3 center) {
    Add(o, {.size = size * 0.98f, .center = center, .color = palette::WOOD});
    // Dark planks along the twelve edges.
    const float t = std::min(std::min(size.x, size.y), size.z) * 0.12f;
    const Vec3 h = size * 0.5f;
    for (float a : {-1.0f, 1.0f})
        for (float b : {-1.0f, 1.0f}) {
            Add(o, {.size = {size.x, t, t},
                    .center = center + Vec3{0, a * (h.y - t / 2), b * (h.z - t / 2)},
                    .color = palette::WOOD_DARK});
            Add(o, {.size = {t, size.y, t},
                    .center = center + Vec3{a * (h.x - t / 2), 0, b * (h.z - t / 2)},
                    .color = palette::WOOD_DARK});
            Add(o, {.size = {t, t, size.z},
                    .center = center + Vec3{a * (h.x - t / 2), b * (h.y - t / 2), 0},
                    .color = palette::WOOD_DARK});
        }
    // A cross brace on the two faces along the course.
    for (float z : {-1.0f, 1.0f})
        Add(o, {.size = {size.x * 1.2f, t, t * 0.6f},
                .center = center + Vec3{0, 0, z * (h.z + t * 0.1f)},
                .rotation = {0, 0, 45},
                .color = palette::WOOD_DARK});
}

void Barrier(SceneObject& o, Vec3 size, Vec3 center) {
    const int bands = 5;
    for (int i = 0; i < bands; ++i) {
        const float w = size.x / bands;
        Add(o, {.size = {w, size.y, size.z},
                .center = center + Vec3{-size.x * 0.5f + w * (static_cast<float>(i) + 0.5f), 0, 0},
                .color = i % 2 == 0 ? palette::BARRIER_RED : palette::BARRIER_WHITE});
    }
}

void DressFirm(SceneObject& firm) {
    SceneObject* normal = ChildNamed(firm, "Normal");
    const BoxCollider* box = normal ? normal->GetComponent<BoxCollider>() : nullptr;
    if (!box) return;
    const Vec3 s = box->Size();
    const bool crate = std::fabs(s.x - s.y) < 0.01f && std::fabs(s.y - s.z) < 0.01f;
    if (crate)
        Crate(*normal, s, box->Center());
    else
        Barrier(*normal, s, box->Center());
    if (SceneObject* crashed = ChildNamed(firm, "Crashed")) {
        int n = 0;
        for (Transform* c : crashed->GetTransform().Children()) {
            const RenderColor colour =
                crate ? (n % 3 == 0 ? palette::WOOD_DARK : palette::WOOD)
                      : (n % 2 == 0 ? palette::BARRIER_RED : palette::BARRIER_WHITE);
            BoxesOf(c->GetObject(), colour);
            ++n;
        }
    }
}

// ---- The course: the field with its stripes and goal, the goal arch, the start pad, trees.

// The field with its stripes and goal line on `o`, `length` long from `top` (its centre) or
// endless along the course.
void AddField(SceneObject& o, SceneObject& stageRoot, Vec3 top, float width, float length,
              bool endless) {
    SceneObject* goal = nullptr;
    if (const Stage* stage = stageRoot.GetComponent<Stage>()) goal = stage->_goal.Get();
    o.AddComponent<GroundLook>(GroundLookDef{.center = top,
                                             .width = width,
                                             .length = length,
                                             .endless = endless,
                                             .stripeSpacing = 40,
                                             .stripeWidth = 0.7f,
                                             .start = ChildNamed(stageRoot, "StartPos"),
                                             .goal = goal});
}

// The course's one field: from a little behind the start line on for ever.
void DressCourse(SceneObject& stageRoot) {
    AddField(stageRoot, stageRoot, {0, 0, -20}, GameSceneLayout::GROUND_WIDTH, 40, true);
}

void DressGround(SceneObject& ground) {
    const BoxCollider* box = ground.GetComponent<BoxCollider>();
    const Vec3 size = box ? box->Size() : Vec3{100, 1, 100};
    const Vec3 top = (box ? box->Center() : Vec3{}) + Vec3{0, size.y * 0.5f, 0};
    // A tile of the course lies under the course's own field; a ground of its own has one.
    Transform* parent = ground.GetTransform().Parent();
    if (parent && !parent->GetObject().GetComponent<Course>())
        AddField(ground, parent->GetObject(), top, size.x, size.z, false);
    // Trees along both sides, beyond the crowd.
    const float z0 = ground.GetTransform().Position().z - size.z * 0.5f;
    const int trees = 2 * static_cast<int>(size.z / 41);
    for (int i = 0; i < trees; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float z = z0 + 20 + static_cast<float>(i / 2) * 41.0f;
        const float x = side * (40 + static_cast<float>((i * 7) % 11));
        const Vec3 at = ground.GetTransform().InverseTransformPoint({x, top.y, z});
        const float tall = 7 + static_cast<float>((i * 5) % 4) * 1.5f;
        Add(ground, {.shape = MeshShape::Cylinder,
                     .size = {1, tall * 0.4f, 1},
                     .center = at + Vec3{0, tall * 0.2f, 0},
                     .color = palette::TRUNK});
        Add(ground,
            {.shape = MeshShape::Cone,
             .size = {tall * 0.6f, tall * 0.8f, tall * 0.6f},
             .center = at + Vec3{0, tall * 0.75f, 0},
             .color = palette::LEAVES[static_cast<size_t>(i) % std::size(palette::LEAVES)]});
    }
}

void DressGoal(SceneObject& goal) {
    for (float x : {-16.0f, 16.0f}) {
        Add(goal, {.shape = MeshShape::Cylinder,
                   .size = {0.9f, 14, 0.9f},
                   .center = {x, 7, 0},
                   .color = palette::POST});
        Add(goal, {.shape = MeshShape::Sphere,
                   .size = {1.4f, 1.4f, 1.4f},
                   .center = {x, 14.2f, 0},
                   .color = palette::BARRIER_RED});
    }
    Add(goal, {.size = {32, 3, 0.4f}, .center = {0, 12, 0}, .color = palette::BANNER});
    Add(goal,
        {.size = {32.4f, 0.4f, 0.5f}, .center = {0, 13.5f, 0}, .color = palette::BARRIER_RED});
    Add(goal,
        {.size = {32.4f, 0.4f, 0.5f}, .center = {0, 10.5f, 0}, .color = palette::BARRIER_RED});
}

void DressStart(SceneObject& start) {
    Add(start, {.shape = MeshShape::Cylinder,
                .size = {7, 0.06f, 7},
                .center = {0, 0.03f, 0},
                .color = palette::PLATFORM});
    Add(start, {.shape = MeshShape::Cylinder,
                .size = {5.6f, 0.08f, 5.6f},
                .center = {0, 0.04f, 0},
                .color = Rgb(0xff9f43)});
}

// Floating props hang from a bunch of balloons over their top.
void DressBalloons(SceneObject& prop) {
    float top = prop.GetTransform().Position().y;
    for (const Collider* c : prop.GetComponentsInChildren<Collider>(true))
        top = std::max(top, c->GetBounds().Max().y);
    const Vec3 knot = prop.GetTransform().InverseTransformPoint(
        prop.GetTransform().Position() + Vec3{0, top - prop.GetTransform().Position().y, 0});
    const uint32_t h = Hash(prop.GetTransform().Position());
    static constexpr Vec3 AT[] = {{-1.1f, 3.2f, 0}, {1.0f, 3.6f, 0.3f}, {0, 4.3f, -0.4f}};
    for (size_t i = 0; i < std::size(AT); ++i) {
        const Vec3 balloon = knot + AT[i];
        Limb(prop, knot, balloon, 0.05f, palette::POST);
        Add(prop, {.shape = MeshShape::Sphere,
                   .size = {1.6f, 1.9f, 1.6f},
                   .center = balloon,
                   .color = palette::CROWD[(h + i) % std::size(palette::CROWD)]});
    }
}

// ---- Effects: colours, sizes and blending by the effect's name.

void DressEffect(SceneObject& o) {
    const std::string& name = o.Name();
    ParticleLookDef def;
    if (name == "Trail")
        def = {.startColor = Rgb(0xffffff, 0.7f),
               .endColor = Rgb(0xbfe6ff, 0),
               .endSize = 2.5f,
               .sizeScale = 2.5f};
    else if (name == "SpeedLines")
        def = {.startColor = Rgb(0xffffff, 0.75f),
               .endColor = Rgb(0xffffff, 0),
               .sizeScale = 0.5f,
               .stretch = 0.12f,
               .additive = true};
    else if (name == "BoostFlame")
        def = {.startColor = Rgb(0xffe066),
               .endColor = Rgb(0xff3b1f, 0),
               .endSize = 0.4f,
               .sizeScale = 3.5f,
               .additive = true};
    else if (name == "Tornado")
        def = {.startColor = Rgb(0xffffff, 0.6f),
               .endColor = Rgb(0xd8f0ff, 0),
               .endSize = 2,
               .sizeScale = 3,
               .stretch = 0.08f};
    else if (name == "ToothSparks")
        def = {.startColor = Rgb(0xfff6c0),
               .endColor = Rgb(0xff8a2a, 0),
               .endSize = 0.6f,
               .sizeScale = 1.2f,
               .stretch = 0.05f,
               .additive = true};
    else if (name == "BodyKnock")
        def = {.startColor = Rgb(0xe0e0e0, 0.8f),
               .endColor = Rgb(0xa0a0a0, 0),
               .endSize = 2,
               .sizeScale = 3};
    else if (name == "ObstructionBurst")
        def = {.startColor = Rgb(0xfff3b0),
               .endColor = Rgb(0xff7a3d, 0),
               .endSize = 2.2f,
               .sizeScale = 5,
               .additive = true};
    else if (name == "SandBurst")
        def = {.startColor = Rgb(0xf0d9a0, 0.9f),
               .endColor = Rgb(0xd8b878, 0),
               .endSize = 2.5f,
               .sizeScale = 4};
    else
        def = {.sizeScale = 2};
    o.AddComponent<ParticleLook>(def);
}

// ---- Artwork for the screens.

RenderColor Stripes(float u, float v, RenderColor a, RenderColor b) {
    const float t = u + v * 0.5f; // a diagonal per repeat
    return std::fmod(t * 2, 1.0f) < 0.5f ? a : b;
}

ImageData Coin() {
    return PaintImage(64, 64, [](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > 0.48f) return RenderColor{0, 0, 0, 0};
        if (r > 0.41f) return Rgb(0xd08a12);
        RenderColor face = Mix(Rgb(0xfff08a), Rgb(0xffc21a), Clamp01(v * 1.2f));
        if (r > 0.31f && r < 0.35f) face = Rgb(0xe6a417);
        // An embossed bar across the middle, like a coin's mark.
        if (std::fabs(dx) < 0.06f && std::fabs(dy) < 0.2f) face = Rgb(0xe09a10);
        return face;
    });
}

} // namespace

void GameLook::AddArtwork(RenderAssets& assets) {
    assets.SetTexture("fuel_stripes", PaintImage(64, 32, [](float u, float v) {
                          return Stripes(u, v, Rgb(0xffb627), Rgb(0xff8a00));
                      }));
    assets.SetTexture("loading_stripes", PaintImage(64, 32, [](float u, float v) {
                          return Stripes(u, v, Rgb(0x4fd1ff), Rgb(0x2a9df4));
                      }));
    assets.SetSprite("coins", 0, Coin());
    assets.SetSprite("", 0, Coin());
}

void GameLook::DressObject(SceneObject& o) {
    if (o.GetComponent<Chainsaw>())
        DressChainsaw(o);
    else if (o.GetComponent<Thrower>())
        DressThrower(o);
    else if (o.GetComponent<Spectator>())
        DressSpectator(o);
    else if (o.GetComponent<ObstructionFirm>())
        DressFirm(o);
    else if (o.GetComponent<Obstruction>())
        DressWall(o);
    else if (o.GetComponent<Ground>())
        DressGround(o);
    else if (o.GetComponent<Stage>()) {
        if (Stage* stage = o.GetComponent<Stage>(); stage->_goal) DressGoal(*stage->_goal);
        if (SceneObject* start = ChildNamed(o, "StartPos")) DressStart(*start);
        if (o.GetComponent<Course>()) DressCourse(o);
    }
    if ((o.GetComponent<Obstruction>() || o.GetComponent<ObstructionFirm>()) &&
        o.Name().starts_with("Floating"))
        DressBalloons(o);
    if (o.GetComponent<ParticleEffect>() && !o.GetComponent<ParticleLook>()) DressEffect(o);
}

void GameLook::Dress(Scene& scene) {
    std::unordered_set<uint64_t> now;
    now.reserve(scene.Objects().size());
    for (const auto& o : scene.Objects()) {
        const HandleId id = o->Id();
        const uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
        now.insert(key);
        if (!_seen.contains(key) && !o->IsDestroyed()) DressObject(*o);
    }
    _seen = std::move(now);
}
