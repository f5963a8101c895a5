#include "game/world/Course.h"

#include "engine/core/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SplitMix.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/economy/PlayTimes.h"
#include "game/feedback/TargetFollowCamera.h"
#include "game/throw/ThrowedObject.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {
// Standing props begin 10 m out, spectators at the start line.
constexpr float FIRST_PROP_Z = 40;
// Kept behind the camera, and 160 m ahead of it: further out, in the haze, a prop is a speck.
constexpr float BEHIND = 48;
constexpr float VIEW = 640;
// Around the target: a little behind, and ahead by a base plus a quarter second of its own
// speed, so what it reaches in the next steps is already there.
constexpr float TARGET_BEHIND = 40;
constexpr float TARGET_AHEAD = 320;
constexpr float LEAD_SECONDS = 0.25f;
// Standing props near the target only while it flies low enough to meet them.
constexpr float LOW_FLIGHT = 40;
// Caps on how much one window holds, whatever the speed.
constexpr int64_t MAX_STRETCHES = 12;
constexpr int64_t MAX_TILES = 24;

// Floating props: above the tallest standing prop, while the weapon still flies on.
constexpr float AIR_MIN_HEIGHT = 14;
constexpr float AIR_MIN_SPEED = 20;
constexpr float AIR_LEAD = 0.5f;
constexpr float AIR_GAP_MIN = 0.35f, AIR_GAP_MAX = 0.9f;
constexpr float AIR_JITTER_Y = 2.5f, AIR_JITTER_X = 1;
constexpr size_t MAX_AIR = 16;

// Beyond 2^16 units (16 km) along the course the world moves back: floats there have steps of
// 7.8 mm, and a frame's flight at the launch cap stays within 2^17 (steps of 1.6 cm at most).
constexpr float REBASE = 65536;

constexpr uint64_t PLAY_SALT = 0x5A3F1E0Du;
constexpr uint64_t AIR_SALT = 0xA1B2C3D4E5F60718ull;

// Draws keyed by seed, salt and index: the same key gives the same draws anywhere.
class Draws {
public:
    explicit Draws(uint64_t key) : _mix(key) {}
    uint64_t Next() { return _mix.Next(); }
    float Uniform(float a, float b) {
        return a + (b - a) * static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
    }
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }

private:
    SplitMix _mix;
};

uint64_t Key(uint32_t seed, uint64_t salt, int64_t index) {
    Draws d(static_cast<uint64_t>(seed) * 0x100000001B3ull ^ salt);
    return d.Next() ^ static_cast<uint64_t>(index) * 0xD6E8FEB86659FD93ull;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The index of the piece of length `size` holding z, kept well inside int64 range.
int64_t IndexAt(double z, double size) {
    return static_cast<int64_t>(std::floor(std::clamp(z, -1e15, 1e15) / size));
}

struct Range {
    int64_t first, last; // inclusive
};

Range RangeOf(double from, double to, double size, int64_t cap) {
    Range r{IndexAt(from, size), IndexAt(to, size)};
    r.last = std::min(r.last, r.first + cap - 1);
    return r;
}

// Live pieces that no range wants go; wanted ones that are missing come, if worth building.
template <class Drop, class Worth, class Spawn>
void Sync(std::map<int64_t, Ref<SceneObject>>& live, std::span<const Range> wanted, Drop drop,
          Worth worth, Spawn spawn) {
    auto isWanted = [&](int64_t i) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [i](const Range& r) { return i >= r.first && i <= r.last; });
    };
    for (auto it = live.begin(); it != live.end();) {
        if (isWanted(it->first)) {
            ++it;
            continue;
        }
        drop(it->second.Get());
        it = live.erase(it);
    }
    for (const Range& r : wanted)
        for (int64_t i = r.first; i <= r.last; ++i)
            if (!live.contains(i) && worth(i)) live[i] = spawn(i);
}

// Where the weapon will be after `seconds` of flight on its own: its gravity and a boost per
// frame, the drag of its body per step, and the pull to the centre line.
Vec3 Predict(const ThrowedObject& weapon, const Rigidbody& body, float seconds) {
    constexpr float H = 1.0f / 60;
    Vec3 p = weapon.GetTransform().Position();
    Vec3 v = body.Velocity();
    const bool pulled = !weapon.IsAfterGroundCollision();
    for (float t = 0; t < seconds; t += H) {
        v.y += weapon.Gravity() * H;
        if (weapon.IsBoosting()) v += weapon._boostDirection;
        v = {v.x / (1 + H * body.Drag()), v.y / (1 + H * (v.y < 0 ? body.FallDrag() : body.Drag())),
             v.z / (1 + H * body.Drag())};
        p += v * H;
        if (pulled) p.x -= p.x * H;
    }
    return p;
}
} // namespace

void Course::Start() {
    if (_seed)
        _courseSeed = *_seed;
    else
        _courseSeed = static_cast<uint32_t>(
            Key(static_cast<uint32_t>(_playTimes ? _playTimes->Value() : 0), PLAY_SALT, 0));
    if (!_followCamera) _followCamera = TargetFollowCamera::Instance(GetScene());
    Draws first(Key(_courseSeed, AIR_SALT, -1));
    _nextAirTime = first.Uniform(AIR_GAP_MIN, AIR_GAP_MAX);
}

int Course::CountBroken(const SceneObject& root) {
    int n = 0;
    for (const Obstruction* o : root.GetComponentsInChildren<Obstruction>(true))
        n += o->IsCrashed() ? 1 : 0;
    for (const ObstructionFirm* o : root.GetComponentsInChildren<ObstructionFirm>(true))
        n += o->IsCrashed() ? 1 : 0;
    return n;
}

int Course::BrokenCount() const {
    int n = _droppedBroken;
    for (const auto& [i, stretch] : _stretches)
        if (stretch) n += CountBroken(*stretch);
    for (const AirProp& a : _air)
        if (a.object) n += CountBroken(*a.object);
    return n;
}

void Course::Update() {
    const Vec3 home = GetTransform().Position();
    TargetFollowCamera* follow = _followCamera.Get();
    SceneObject* target = follow ? follow->Target() : nullptr;
    if (target && target->IsDestroyed()) target = nullptr;
    const Camera* camera = follow ? follow->_mainCamera.Get() : nullptr;
    const Vec3 viewer = camera ? camera->GetTransform().Position() : home;
    const Vec3 at = target ? target->GetTransform().Position() : home;
    const Rigidbody* body = target ? target->GetComponent<Rigidbody>() : nullptr;
    const Vec3 velocity = body ? body->Velocity() : Vec3{};
    if (!Finite(viewer) || !Finite(at) || !Finite(velocity)) return; // nothing sane to follow
    // Pieces are indexed along the course as built; the world may have moved back since.
    const double shifted = GetObject().GetScene().OriginOffset().z;
    const double viewerZ = viewer.z + shifted, atZ = at.z + shifted;

    const double ahead = std::min(
        static_cast<double>(TARGET_AHEAD) + LEAD_SECONDS * std::max(velocity.z, 0.0f), 1e7);
    const Span view{viewerZ - BEHIND, viewerZ + VIEW};
    const Span near{atZ - TARGET_BEHIND, atZ + ahead};
    const bool low = at.y - LEAD_SECONDS * std::max(-velocity.y, 0.0f) < LOW_FLIGHT;
    // How far the view's back edge moves by the next frame: a piece the view alone wants that
    // lies behind it then would be dropped before it was ever met, so it is not built at all.
    const double viewMoves = _lastViewer ? std::max(viewerZ - *_lastViewer, 0.0) : 0.0;
    _lastViewer = viewerZ;
    const double viewKeeps = view.from + viewMoves;

    // Stretches and ground tiles alike: those in view, and those near the target while it flies
    // low enough to meet them; the ground is then under it wherever it can come down before the
    // next look ahead, at any speed, and a target flying high has the ground the camera sees.
    auto keep = [&](std::map<int64_t, Ref<SceneObject>>& live, double size, int64_t cap,
                    auto spawn) {
        // On the stack: this runs twice a frame.
        Range wanted[2] = {RangeOf(view.from, view.to, size, cap), {}};
        const size_t count = low ? 2 : 1;
        if (low) wanted[1] = RangeOf(near.from, near.to, size, cap);
        Sync(
            live, std::span<const Range>(wanted, count), [this](SceneObject* o) { Drop(o); },
            [&](int64_t i) {
                return (low && i >= wanted[1].first && i <= wanted[1].last) ||
                       (static_cast<double>(i) + 1) * size > viewKeeps;
            },
            [&](int64_t i) {
                spawn(i);
                return live[i];
            });
    };
    keep(_stretches, STRETCH, MAX_STRETCHES, [this](int64_t i) { SpawnStretch(i); });
    keep(_tiles, TILE, MAX_TILES, [this](int64_t i) { SpawnTile(i); });

    if (target) UpdateAir(*target, viewerZ, shifted);

    // Far out a float position is coarse: the world moves back by whole steps of a power of two
    // (exact in float) once the target is that far along.
    if (target && at.z >= REBASE)
        GetObject().GetScene().RequestOriginShift(
            {0, 0, -static_cast<float>(std::floor(at.z / REBASE) * REBASE)});
}

void Course::Drop(SceneObject* object) {
    if (!object || object->IsDestroyed()) return;
    _droppedBroken += CountBroken(*object);
    GetObject().GetScene().Destroy(*object);
}

void Course::SpawnTile(int64_t index) {
    ++_built;
    _tiles[index] = Ref<SceneObject>{};
    if (!_groundTile) return;
    SceneObject& tile = GetObject().GetScene().Instantiate(_groundTile, &GetTransform());
    const double centre = (static_cast<double>(index) + 0.5) * TILE;
    tile.GetTransform().SetPosition(GetTransform().Position() +
                                    Vec3{0, 0, static_cast<float>(centre)});
    _tiles[index] = tile;
}

void Course::SpawnStretch(int64_t index) {
    ++_built;
    _stretches[index] = Ref<SceneObject>{};
    const float start = static_cast<float>(static_cast<double>(index) * STRETCH);
    const float end = start + STRETCH;
    if (end <= 0) return; // behind the start line: nothing stands there
    Scene& scene = GetObject().GetScene();
    SceneObject& root = scene.Spawn("Stretch", {}, &GetTransform());
    root.GetTransform().SetLocalPosition({});
    _stretches[index] = root;
    const Vec3 origin = GetTransform().Position();
    auto place = [&](const Template& what, Vec3 at) {
        if (!what) return;
        SceneObject& o = scene.Instantiate(what, &root.GetTransform());
        o.GetTransform().SetPosition(origin + at);
    };

    Draws d(Key(_courseSeed, 0, index));
    // A row on the centre line, where the weapon is pulled, and a few out to the sides.
    // The row begins 10 m out, where the shortest fair throw lands.
    const float first = start + d.Uniform(4, 16);
    for (float z = index == 0 ? FIRST_PROP_Z : first; z < end; z += d.Uniform(18, 30)) {
        const Template* kind =
            _groundProps.empty() ? nullptr : &_groundProps[d.Below(_groundProps.size())];
        const float x = d.Uniform(-1.0f, 1.0f);
        if (kind && z >= FIRST_PROP_Z) place(*kind, {x, 0, z});
    }
    for (int i = 0; i < 2; ++i) {
        const float z = start + d.Uniform(0, STRETCH);
        const float x = (d.Below(2) ? 1.0f : -1.0f) * d.Uniform(6, 15);
        const Template* kind =
            _groundProps.empty() ? nullptr : &_groundProps[d.Below(_groundProps.size())];
        if (kind && z >= FIRST_PROP_Z) place(*kind, {x, 0, z});
    }
    // The crowd on both sides, beyond the props.
    const float side = d.Below(2) ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
        const float z = start + STRETCH * (static_cast<float>(i) + d.Uniform(0.1f, 0.9f)) / 4;
        const float x = (i % 2 ? side : -side) * (28 + d.Uniform(0, 3));
        if (z >= 0 && !_spectators.empty())
            place(_spectators[d.Below(_spectators.size())], {x, 0, z});
    }
}

void Course::UpdateAir(const SceneObject& target, double viewerZ, double shifted) {
    for (auto it = _air.begin(); it != _air.end();) {
        if (it->object && it->z >= viewerZ - BEHIND) {
            ++it;
            continue;
        }
        Drop(it->object.Get());
        it = _air.erase(it);
    }

    const auto* weapon = target.GetComponent<ThrowedObject>();
    const auto* body = target.GetComponent<Rigidbody>();
    if (!weapon || !body || body->IsKinematic() || _airProps.empty()) return;
    _flightTime += GetTime().DeltaTime();
    const Vec3 at = target.GetTransform().Position();
    if (at.y < AIR_MIN_HEIGHT || body->Velocity().z < AIR_MIN_SPEED) return;
    if (_flightTime < _nextAirTime) return;

    Draws d(Key(_courseSeed, AIR_SALT, static_cast<int64_t>(_airDraws++)));
    const Template& kind = _airProps[d.Below(_airProps.size())];
    Vec3 where = Predict(*weapon, *body, AIR_LEAD);
    where.x += d.Uniform(-AIR_JITTER_X, AIR_JITTER_X);
    where.y = std::max(where.y + d.Uniform(-AIR_JITTER_Y, AIR_JITTER_Y), AIR_MIN_HEIGHT);
    _nextAirTime = _flightTime + d.Uniform(AIR_GAP_MIN, AIR_GAP_MAX);
    if (!Finite(where)) return;

    SceneObject& prop = GetObject().GetScene().Instantiate(kind, &GetTransform());
    prop.GetTransform().SetPosition(where);
    // Centred on the point by its colliders' bounds, whatever the prop's own origin.
    if (const std::optional<Bounds> bounds = CollidersBounds(prop))
        prop.GetTransform().SetPosition(where + (where - bounds->center));
    _air.push_back({prop, where.z + shifted});
    while (_air.size() > MAX_AIR) {
        Drop(_air.front().object.Get());
        _air.erase(_air.begin());
    }
}
