/*
 * Gives scene objects their appearance from primitive meshes and paints the few images the screens
 * use. The Looks methods add renderers to an object that already exists, measured in its own axes,
 * mostly through shared helpers for limbs, figures and crates. Some read the object's position,
 * colliders or components first, so those must be in place before the look runs. GameLook holds a
 * queue per scene: Queue stores an object with the look it is due, and ApplyPending later runs the
 * waiting looks on the objects still alive.
 */
#include "game/scenes/Look.h"

#include "engine/physics/Collider.h"
#include "engine/render/GroundLook.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "game/feedback/SpeedRing.h"
#include "game/scenes/GameScene.h"

#include <algorithm>
#include <cmath>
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
// The colour arrays are indexed modulo std::size, so entries can be added without touching the
// code that picks from them, though existing objects may then change colour.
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
    // The capsule is as long as the distance plus one thickness, so its round ends reach half a
    // thickness past both points and limbs that share a joint overlap there. Points that coincide
    // have no direction to divide out, so nothing is drawn.
    const Vec3 d = b - a;
    const float length = d.Length();
    if (length <= 0) return;
    const Vec3 dir = d / length;
    const Vec3 axis = Cross(Vec3::Up(), dir);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN,
    // hence the clamp.
    const float angle = std::acos(Clamp(Dot(Vec3::Up(), dir), -1, 1)) * RAD2DEG;
    // A vertical limb makes the cross product vanish and leaves no axis to normalise. It needs no
    // turn when it points up and a half turn about any level axis when it points down.
    const Quat turn = axis.SqrLength() > 1e-8f
                          ? Quat::AngleAxis(angle, axis.Normalized())
                          : Quat::AngleAxis(dir.y < 0 ? 180 : 0, Vec3::Right());
    Add(o, {.shape = MeshShape::Capsule,
            .size = {thickness, length + thickness, thickness},
            .center = (a + b) * 0.5f,
            .rotation = turn.EulerAngles(),
            .color = color});
}

// A repeatable number from a position, used in place of a random one: the same spot gives the same
// colours and sizes in every play.
uint32_t Hash(Vec3 p) {
    // Coordinates are cut into quarter-unit cells, so 1.3 becomes 5 and -0.1 becomes -1. The step
    // through int32_t matters, since converting a negative float straight to an unsigned type is
    // undefined.
    auto i = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(std::floor(v * 4))); };
    uint32_t h = i(p.x) * 73856093u ^ i(p.y) * 19349663u ^ i(p.z) * 83492791u;
    h ^= h >> 13;
    return h * 0x5bd1e995u;
}

// ---- Artwork for the screens.

RenderColor Stripes(float u, float v, RenderColor a, RenderColor b) {
    const float t = u + v * 0.5f; // a diagonal per repeat
    // Two stripe pairs fit across u, and the whole of v shifts them by exactly one pair, so the
    // image tiles without a seam both ways. At v = 0, u = 0.1 gives 0.2 and colour a, while u =
    // 0.3 gives 0.6 and colour b.
    return std::fmod(t * 2, 1.0f) < 0.5f ? a : b;
}

// Painted from the outside in by distance from the centre: clear beyond 0.48, a dark rim down to
// 0.41, then the shaded face with a thin ring and the bar laid over it. The bar's corners reach
// only about 0.21, so it never touches the ring.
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

// The rewarded offer's mark: a white film camera, its body a rounded box with a play
// triangle cut through it and its lens a wedge to the right.
ImageData VideoIcon() {
    return PaintImage(96, 64, [](float u, float v) {
        constexpr RenderColor CLEAR{0, 0, 0, 0};
        const RenderColor white = Rgb(0xffffff);
        // The body: 0.04..0.7 across, 0.14..0.86 down, corners rounded.
        const float bx = std::fabs(u - 0.37f) - 0.33f + 0.08f;
        const float by = std::fabs(v - 0.5f) - 0.36f + 0.08f;
        // Distance to a box shrunk by the corner radius, less that radius: zero or below is
        // inside. The middle of the right edge (0.7, 0.5) gives 0 and is painted, while the square
        // corner (0.7, 0.86) gives about 0.03 and is cut away.
        const float body = std::hypot(std::max(bx, 0.0f), std::max(by, 0.0f)) - 0.08f;
        if (body <= 0) {
            // The play triangle, pointing right, left clear.
            const float tx = u - 0.27f, ty = std::fabs(v - 0.5f);
            // The triangle's half height falls from 0.22 at u = 0.27 to nothing at u = 0.47.
            if (tx >= 0 && tx <= 0.2f && ty <= 0.22f * (1 - tx / 0.2f)) return CLEAR;
            return white;
        }
        // The lens: a wedge widening to the right edge.
        const float lx = (u - 0.74f) / 0.22f;
        // The half height grows from 0.12 at u = 0.74 to 0.34 at u = 0.96; the gap between 0.7 and
        // 0.74 keeps the lens apart from the body.
        if (lx >= 0 && lx <= 1 && std::fabs(v - 0.5f) <= 0.12f + 0.22f * lx) return white;
        return CLEAR;
    });
}

// ---- People: round-limbed toy figures.

void Legs(SceneObject& root, float scale) {
    // Scale multiplies positions as well as sizes, so the soles stay at y = 0 whatever the
    // figure's height. The shoes sit a little toward +z, the way the figure faces.
    for (float x : {-0.35f, 0.35f}) {
        Limb(root, Vec3{x, 0.35f, 0} * scale, Vec3{x, 1.7f, 0} * scale, 0.5f * scale,
             palette::JEANS);
        Add(root, {.size = Vec3{0.5f, 0.3f, 0.75f} * scale,
                   .center = Vec3{x, 0.15f, 0.12f} * scale,
                   .color = palette::SHOES});
    }
}

// The centre is used as given and only the size is scaled, so a caller drawing a scaled figure
// must scale the position too, as Fan does. The same holds for HeadAt.
void Torso(SceneObject& o, Vec3 at, RenderColor shirt, float scale) {
    Add(o, {.shape = MeshShape::Capsule,
            .size = Vec3{1.4f, 2.1f, 0.95f} * scale,
            .center = at,
            .color = shirt});
}

void HeadAt(SceneObject& o, Vec3 at, float scale) {
    Add(o, {.shape = MeshShape::Sphere,
            .size = Vec3{1.1f, 1.15f, 1.1f} * scale,
            .center = at,
            .color = palette::SKIN});
    // Slightly wider than the head, raised and set back, so the hair covers the crown and the back
    // but leaves the face bare.
    Add(o, {.shape = MeshShape::Sphere,
            .size = Vec3{1.16f, 0.7f, 1.16f} * scale,
            .center = at + Vec3{0, 0.3f, -0.06f} * scale,
            .color = palette::HAIR});
    // The eyes are centred close to the head's surface, so about half of each stands out; moved
    // much further back they would sink into the face.
    for (float x : {-0.2f, 0.2f})
        Add(o, {.shape = MeshShape::Sphere,
                .size = Vec3{0.14f, 0.18f, 0.1f} * scale,
                .center = at + Vec3{x, 0.05f, 0.52f} * scale,
                .color = palette::EYES});
}

// The soft disc a figure stands on, from an invisible mesh at its feet.
void Shadow(SceneObject& o, float radius) {
    Add(o, {.shape = MeshShape::Cylinder,
            .size = {0.01f, 0.01f, 0.01f},
            .color = {0, 0, 0, 0},
            .shadowRadius = radius});
}

// ---- Props.

void Crate(SceneObject& o, Vec3 size, Vec3 center) {
    // The body is a little smaller than the crate, which leaves the planks standing out and keeps
    // their faces from sharing a plane with it and flickering.
    Add(o, {.size = size * 0.98f, .center = center, .color = palette::WOOD});
    // Dark planks along the twelve edges.
    const float t = std::min(std::min(size.x, size.y), size.z) * 0.12f;
    const Vec3 h = size * 0.5f;
    // Two signs on three axes make the twelve planks, with their outer faces on the crate's
    // bounds. For a cube of side 2, t is 0.24, the plank centres lie at 0.88 and their outer faces
    // at 1, against 0.98 for the body.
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

// Bands run along x and are placed by their centres: a width of 10 gives bands of 2 at -4, -2, 0,
// 2 and 4. The odd count puts red at both ends.
void Barrier(SceneObject& o, Vec3 size, Vec3 center) {
    const int bands = 5;
    for (int i = 0; i < bands; ++i) {
        const float w = size.x / bands;
        Add(o, {.size = {w, size.y, size.z},
                .center = center + Vec3{-size.x * 0.5f + w * (static_cast<float>(i) + 0.5f), 0, 0},
                .color = i % 2 == 0 ? palette::BARRIER_RED : palette::BARRIER_WHITE});
    }
}

// ---- The queue of looks given and not yet applied.

struct PendingLooks : SceneExtension {
    // Set by GameLook::Enable and read back through Enabled; Queue and ApplyPending do not look at
    // it, so the check is left to the callers.
    bool enabled = false;
    std::vector<std::pair<Ref<SceneObject>, std::function<void(SceneObject&)>>> pending;
    // A minimised window draws nothing for as long as it stays so, while plays go on making
    // and dropping objects: the looks of those gone are dropped once the list doubles.
    size_t pruneAt = 1024;
};

} // namespace

// ---- The chainsaw.

void Looks::SawEngine(SceneObject& o) {
    // The shadow for the saw hangs on this piece; the looks of the handle, bar, teeth and tip set
    // none.
    Add(o, {.size = {1.0f, 0.95f, 1.4f}, .color = palette::SAW_BODY, .shadowRadius = 1.8f});
    Add(o, {.size = {1.04f, 0.35f, 0.9f}, .center = {0, 0.32f, -0.1f}, .color = palette::SAW_DARK});
    Add(o, {.shape = MeshShape::Cylinder,
            .size = {0.6f, 0.2f, 0.6f},
            .center = {0.55f, 0, -0.1f},
            .rotation = {0, 0, 90},
            .color = palette::SAW_DARK});
    Add(o, {.size = {0.9f, 0.2f, 0.2f}, .center = {0, -0.2f, 0.75f}, .color = palette::SAW_DARK});
}

void Looks::SawHandle(SceneObject& o) {
    Add(o, {.shape = MeshShape::Capsule,
            .size = {0.26f, 1.0f, 0.26f},
            .center = {0, 0.15f, 0},
            .rotation = {90, 0, 0},
            .color = palette::SAW_DARK});
    for (float z : {-0.4f, 0.4f})
        Add(o,
            {.size = {0.22f, 0.4f, 0.18f}, .center = {0, -0.05f, z}, .color = palette::SAW_DARK});
}

void Looks::SawBar(SceneObject& o) {
    Add(o, {.size = {0.14f, 0.45f, 2.4f}, .color = palette::SAW_BAR});
    // A disc as wide as the bar is high and just as thick, centred on the bar's end to round off
    // its nose.
    Add(o, {.shape = MeshShape::Cylinder,
            .size = {0.45f, 0.14f, 0.45f},
            .center = {0, 0, 1.2f},
            .rotation = {0, 0, 90},
            .color = palette::SAW_BAR});
}

// The chain: a dark band and teeth standing out of it like saw teeth.
void Looks::SawTeeth(SceneObject& o, float side) {
    Add(o, {.size = {0.2f, 0.06f, 2.4f},
            .center = {0, -side * 0.05f, 0},
            .color = palette::SAW_TEETH});
    // Nine teeth at steps of 0.275 run from -1.1 to 1.1, just inside the band's ends. Tilts of 30
    // and 150 degrees point them up or down while both rows lean toward +z.
    for (int i = 0; i < 9; ++i)
        Add(o, {.shape = MeshShape::Cone,
                .size = {0.2f, 0.2f, 0.2f},
                .center = {0, side * 0.03f, -1.1f + 0.275f * static_cast<float>(i)},
                .rotation = {side > 0 ? 30.0f : 150.0f, 0, 0},
                .color = palette::SAW_TEETH});
}

void Looks::SawTip(SceneObject& o) {
    for (float y : {-0.2f, 0.0f, 0.2f})
        Add(o, {.shape = MeshShape::Cone,
                .size = {0.2f, 0.22f, 0.2f},
                .center = {0, y, 0.02f},
                .rotation = {90, 0, 0},
                .color = palette::SAW_TEETH});
}

// ---- People.

void Looks::ThrowerLegs(SceneObject& man) {
    Legs(man, 1);
    Shadow(man, 2.2f);
}

void Looks::ThrowerBody(SceneObject& body) { Torso(body, {}, palette::SHIRT, 1); }

void Looks::ThrowerHead(SceneObject& head) { HeadAt(head, {}, 1); }

// Both arms reach for the grip at the hand, so the saw is held out in front.
void Looks::ThrowerArms(SceneObject& arms, Vec3 grip) {
    // The grip is in the axes of the arms' object, with the shoulders at its height zero. The
    // second hand sits 0.35 to the side, and the hands are thicker than the sleeves, so they hide
    // the arms' round ends.
    Limb(arms, {0.75f, 0, 0}, grip, 0.42f, palette::SHIRT);
    Limb(arms, {-0.75f, 0, 0}, grip + Vec3{-0.35f, 0, 0.1f}, 0.42f, palette::SHIRT);
    Add(arms, {.shape = MeshShape::Sphere,
               .size = {0.5f, 0.5f, 0.5f},
               .center = grip,
               .color = palette::SKIN});
    Add(arms, {.shape = MeshShape::Sphere,
               .size = {0.5f, 0.5f, 0.5f},
               .center = grip + Vec3{-0.35f, 0, 0.1f},
               .color = palette::SKIN});
}

void Looks::Fan(SceneObject& fan, const Ref<SceneObject>& arms) {
    // The fan must already stand in its place, since colour and size both come from the position.
    const uint32_t h = Hash(fan.GetTransform().Position());
    const RenderColor shirt = palette::CROWD[h % std::size(palette::CROWD)];
    // Higher bits than those that mainly settle the colour choose one of three sizes: 0.85, 0.95
    // or 1.05.
    const float scale = 0.85f + 0.1f * static_cast<float>((h >> 8) % 3);
    Legs(fan, scale);
    Torso(fan, Vec3{0, 2.6f, 0} * scale, shirt, scale);
    HeadAt(fan, Vec3{0, 4.5f, 0} * scale, scale);
    Shadow(fan, 1.6f * scale);
    // The arms hang from the shoulders of an object of their own, so they can move apart from the
    // body. Without one the fan is drawn armless.
    if (SceneObject* a = arms.Get())
        for (float x : {-0.75f, 0.75f}) {
            Limb(*a, {x, 0, 0}, {x * 1.15f, -1.6f, 0}, 0.38f, shirt);
            Add(*a, {.shape = MeshShape::Sphere,
                     .size = {0.4f, 0.4f, 0.4f},
                     .center = {x * 1.15f, -1.75f, 0},
                     .color = palette::SKIN});
        }
}

// ---- Props.

void Looks::PropPiece(SceneObject& o, PropPaint paint, int index, Vec3 size, Vec3 center) {
    const size_t i = static_cast<size_t>(index);
    // Stays at its default if the paint is none of the cases below.
    RenderColor color{};
    switch (paint) {
    case PropPaint::Bricks: color = palette::BRICKS[i % std::size(palette::BRICKS)]; break;
    case PropPaint::Blocks: color = palette::BLOCKS[i % std::size(palette::BLOCKS)]; break;
    // Pieces 0, 3, 6 and so on are dark, the rest light.
    case PropPaint::Crate: color = i % 3 == 0 ? palette::WOOD_DARK : palette::WOOD; break;
    case PropPaint::Barrier:
        color = i % 2 == 0 ? palette::BARRIER_RED : palette::BARRIER_WHITE;
        break;
    }
    Add(o, {.size = size, .center = center, .color = color});
}

// One model for a whole prop, where PropPiece paints a single part of one. Any paint other than
// Crate gets the barrier's bands.
void Looks::PropModel(SceneObject& o, PropPaint paint, Vec3 size, Vec3 center) {
    if (paint == PropPaint::Crate)
        Crate(o, size, center);
    else
        Barrier(o, size, center);
}

void Looks::Balloons(SceneObject& prop) {
    // The strings are tied at the highest point of the prop's colliders, so these must exist
    // before the call; a prop without any has them tied at its own origin.
    float top = prop.GetTransform().Position().y;
    for (const Collider* c : prop.GetComponentsInChildren<Collider>(true))
        top = std::max(top, c->GetBounds().Max().y);
    // Bounds are in world space but meshes are placed in the object's axes, so the point straight
    // above the origin is converted back.
    const Vec3 knot = prop.GetTransform().InverseTransformPoint(
        prop.GetTransform().Position() + Vec3{0, top - prop.GetTransform().Position().y, 0});
    const uint32_t h = Hash(prop.GetTransform().Position());
    static constexpr Vec3 AT[] = {{-1.1f, 3.2f, 0}, {1.0f, 3.6f, 0.3f}, {0, 4.3f, -0.4f}};
    for (size_t i = 0; i < std::size(AT); ++i) {
        const Vec3 balloon = knot + AT[i];
        Limb(prop, knot, balloon, 0.05f, palette::POST);
        // Consecutive palette entries from a start that depends on the position, so the three
        // balloons differ from one another.
        Add(prop, {.shape = MeshShape::Sphere,
                   .size = {1.6f, 1.9f, 1.6f},
                   .center = balloon,
                   .color = palette::CROWD[(h + i) % std::size(palette::CROWD)]});
    }
}

// ---- The course.

void Looks::GroundTrees(SceneObject& ground, Vec3 size, Vec3 top) {
    const float z0 = ground.GetTransform().Position().z - size.z * 0.5f;
    // One pair for each full 41 units of length: a ground 205 long gets 10 trees, and one shorter
    // than 41 gets none.
    const int trees = 2 * static_cast<int>(size.z / 41);
    for (int i = 0; i < trees; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float z = z0 + 20 + static_cast<float>(i / 2) * 41.0f;
        // Trees stand 40 to 50 units off the centre line, within the half width of 60 that
        // GROUND_WIDTH gives. The remainders vary place and height without randomness, so a
        // rebuilt ground looks the same.
        const float x = side * (40 + static_cast<float>((i * 7) % 11));
        const Vec3 at = ground.GetTransform().InverseTransformPoint({x, top.y, z});
        const float tall = 7 + static_cast<float>((i * 5) % 4) * 1.5f;
        Add(ground, {.shape = MeshShape::Cylinder,
                     .size = {1, tall * 0.4f, 1},
                     .center = at + Vec3{0, tall * 0.2f, 0},
                     .color = palette::TRUNK});
        // The crown spans 0.35 to 1.15 of the height and the trunk ends at 0.4, so they overlap
        // and no gap shows.
        Add(ground,
            {.shape = MeshShape::Cone,
             .size = {tall * 0.6f, tall * 0.8f, tall * 0.6f},
             .center = at + Vec3{0, tall * 0.75f, 0},
             .color = palette::LEAVES[static_cast<size_t>(i) % std::size(palette::LEAVES)]});
    }
}

void Looks::GoalArch(SceneObject& goal) {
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
    // The banner fills heights 10.5 to 13.5 between the posts; the red rails are centred on those
    // two edges and are a little thicker and wider, so they cover them. A change of size here also
    // affects the label that GameScreens lays over it.
    Add(goal, {.size = {32, 3, 0.4f}, .center = {0, 12, 0}, .color = palette::BANNER});
    Add(goal,
        {.size = {32.4f, 0.4f, 0.5f}, .center = {0, 13.5f, 0}, .color = palette::BARRIER_RED});
    Add(goal,
        {.size = {32.4f, 0.4f, 0.5f}, .center = {0, 10.5f, 0}, .color = palette::BARRIER_RED});
}

void Looks::StartPad(SceneObject& start) {
    Add(start, {.shape = MeshShape::Cylinder,
                .size = {7, 0.06f, 7},
                .center = {0, 0.03f, 0},
                .color = palette::PLATFORM});
    // The inner disc rises to 0.08 against 0.06 for the outer, so its top shows clearly above
    // instead of flickering in the same plane.
    Add(start, {.shape = MeshShape::Cylinder,
                .size = {5.6f, 0.08f, 5.6f},
                .center = {0, 0.04f, 0},
                .color = Rgb(0xff9f43)});
}

// From a little behind the start line on for ever.
void Looks::CourseField(SceneObject& stage, const Ref<SceneObject>& start,
                        const Ref<SceneObject>& goal) {
    // Stripes 40 units apart mark every 10 metres at 4 units to the metre, so the spacing has to
    // follow UNITS_PER_METRE if that changes.
    stage.AddComponent<GroundLook>(GroundLookDef{.center = {0, 0, -20},
                                                 .width = GameSceneLayout::GROUND_WIDTH,
                                                 .length = 40,
                                                 .endless = true,
                                                 .stripeSpacing = 40,
                                                 .stripeWidth = 0.7f,
                                                 .start = start,
                                                 .goal = goal});
}

void Looks::BestFlag(SceneObject& flag) {
    Add(flag, {.shape = MeshShape::Cylinder,
               .size = {0.35f, 9, 0.35f},
               .center = {0, 4.5f, 0},
               .color = palette::POST});
    // The cloth starts at x = 0.1, inside the pole's radius of 0.175, so no gap opens between
    // them.
    Add(flag, {.size = {3.2f, 2, 0.15f}, .center = {1.7f, 7.9f, 0}, .color = Rgb(0x9b59ff)});
    Add(flag, {.shape = MeshShape::Cylinder,
               .size = {1.6f, 0.1f, 1.6f},
               .center = {0, 0.05f, 0},
               .color = Rgb(0x9b59ff)});
}

// Flat tiles round the feet, wide enough to read from the chase camera behind the thrower.
void Looks::SpeedRing(SceneObject& ring) {
    ::SpeedRing* meter = ring.GetComponent<::SpeedRing>();
    // The meter component has to be on the ring before this look runs; without it no tiles are
    // made.
    if (!meter) return;
    constexpr float RADIUS = 3.6f;
    std::vector<Ref<MeshRenderer>> segments;
    for (int i = 0; i < ::SpeedRing::SEGMENTS; ++i) {
        // Clockwise from the back, as the spin fills it.
        const float angle = 360.0f * static_cast<float>(i) / ::SpeedRing::SEGMENTS;
        const float a = angle * DEG2RAD;
        // Tiles are handed over in index order, beginning at the back, at z = -3.6. Turning each
        // by minus its angle keeps its long side along the circle.
        segments.push_back(
            Add(ring, {.size = {0.75f, 0.12f, 0.45f},
                       .center = {RADIUS * std::sin(a), 0.08f, -RADIUS * std::cos(a)},
                       .rotation = {0, -angle, 0},
                       .color = palette::PLATFORM}));
    }
    meter->SetSegments(std::move(segments));
}

// ---- The queue.

void GameLook::Enable(Scene& scene) { scene.Extension<PendingLooks>().enabled = true; }

// A scene that has no queue yet counts as not enabled.
bool GameLook::Enabled(const Scene& scene) {
    const PendingLooks* looks = scene.FindExtension<PendingLooks>();
    return looks && looks->enabled;
}

void GameLook::Queue(SceneObject& object, std::function<void(SceneObject&)> look) {
    PendingLooks& looks = object.GetScene().Extension<PendingLooks>();
    looks.pending.emplace_back(object, std::move(look));
    // Sweeping only at a limit keeps the cost per call low. With 900 of 1024 entries alive the
    // next sweep waits for 1800; with 300 alive it stays at 1024.
    if (looks.pending.size() < looks.pruneAt) return;
    std::erase_if(looks.pending, [](const auto& p) { return !p.first || p.first->IsDestroyed(); });
    looks.pruneAt = std::max<size_t>(1024, looks.pending.size() * 2);
}

void GameLook::ApplyPending(Scene& scene) {
    const PendingLooks* found = scene.FindExtension<PendingLooks>();
    if (!found || found->pending.empty()) return;
    // Taken out first: a look that builds an object gives it its own look for the next call.
    auto due = std::move(scene.Extension<PendingLooks>().pending);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied outright
    // before the looks run and may add to it.
    scene.Extension<PendingLooks>().pending.clear();
    // Looks run in the order they were queued. The check is made just before each one, so an
    // object destroyed by an earlier look in the same pass is skipped too.
    for (auto& [object, look] : due)
        if (SceneObject* o = object.Get(); o && !o->IsDestroyed()) look(*o);
}

// The names are the link to the screens: the fuel bar asks for fuel_stripes, the loading bar for
// loading_stripes and the coin icon in the labels for sprite 0 of coins. Renaming one means
// changing both ends.
void GameLook::AddArtwork(RenderAssets& assets) {
    assets.SetTexture("fuel_stripes", PaintImage(64, 32, [](float u, float v) {
                          return Stripes(u, v, Rgb(0xffb627), Rgb(0xff8a00));
                      }));
    assets.SetTexture("loading_stripes", PaintImage(64, 32, [](float u, float v) {
                          return Stripes(u, v, Rgb(0x4fd1ff), Rgb(0x2a9df4));
                      }));
    assets.SetSprite("coins", 0, Coin());
    assets.SetSprite("", 0, Coin());
    assets.SetTexture("video_icon", VideoIcon());
}
