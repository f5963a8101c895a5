#include "engine/fx/ParticleEffect.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/SceneLooks.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr Vec3 GRAVITY{0, -9.81f, 0};
constexpr int MAX_CYCLES_PER_STEP = 64;

// splitmix64: tiny, fast and the same on every platform, unlike the standard distributions.
uint64_t NextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

ParticleEffect::ParticleEffect(ParticleEffectDef def) : _def(std::move(def)), _rng(_def.seed) {}

float ParticleEffect::NextFloat() {
    return static_cast<float>(NextRandom(_rng) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEffect::Awake() {
    scene_looks::Add(*this); // the window's renderer draws the particles from this list
    ParticleSystem::Install(GetEngine()).Register(*this);
    if (_def.playOnAwake) Play();
}

void ParticleEffect::OnDestroy() { scene_looks::Remove(*this); }

void ParticleEffect::Play() {
    if (_playing) return;
    _playing = true;
    _time = 0;
    _emitCarry = 0;
    _freshCycle = true;
    _stopActionDone = false;
}

void ParticleEffect::Stop() { _playing = false; }

void ParticleEffect::Clear() { _particles.clear(); }

void ParticleEffect::Update() {
    Simulate(_def.useUnscaledTime ? GetTime().UnscaledDeltaTime() : GetTime().DeltaTime());
}

void ParticleEffect::ShiftWorldParticles(Vec3 shift) {
    if (_def.simulationSpace != ParticleSimulationSpace::World) return;
    for (Particle& p : _particles) p.position += shift;
}

Vec3 ParticleEffect::WorldPosition(const Particle& particle) const {
    if (_def.simulationSpace == ParticleSimulationSpace::World) return particle.position;
    return GetTransform().TransformPoint(particle.position);
}

void ParticleEffect::Emit(int count) {
    const bool world = _def.simulationSpace == ParticleSimulationSpace::World;
    Vec3 origin = world ? GetTransform().Position() : Vec3{};
    Quat rotation = world ? GetTransform().Rotation() : Quat{};
    float maxTilt = Clamp(_def.coneAngle, 0.0f, 180.0f) * DEG2RAD;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(_particles.size()) >= _def.maxParticles) return;
        // Uniform over the cone's spherical cap: cos(tilt) uniform in [cos(maxTilt), 1].
        float cosTilt = 1 - NextFloat() * (1 - std::cos(maxTilt));
        float sinTilt = std::sqrt(std::max(0.0f, 1 - cosTilt * cosTilt));
        float turn = NextFloat() * 2 * PI;
        Vec3 dir{sinTilt * std::cos(turn), sinTilt * std::sin(turn), cosTilt};
        _particles.push_back({.position = origin,
                              .velocity = rotation * dir * _def.startSpeed,
                              .age = 0,
                              .lifetime = _def.startLifetime,
                              .size = _def.startSize,
                              .color = _def.startColor});
    }
}

// Bursts whose time lies in [from, to), or (from, to) once the cycle's start has passed.
void ParticleEffect::FireBursts(float from, float to, bool includeFrom) {
    if (!_def.emission.enabled) return;
    for (const ParticleBurst& b : _def.emission.bursts)
        if ((b.time > from || (includeFrom && b.time == from)) && b.time < to) Emit(b.count);
}

void ParticleEffect::Simulate(float deltaSeconds) {
    float dt = std::max(0.0f, deltaSeconds);

    // Age and move what is out first, so particles born this step start at the emitter.
    Vec3 gravity = GRAVITY * _def.gravityModifier;
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (_playing) {
        float duration = std::max(_def.duration, 1e-4f);
        float remaining = dt;
        // One pass per cycle crossed, so a long step still fires each cycle's bursts; a stall
        // of thousands of cycles is not worth replaying in full.
        for (int pass = 0; _playing && pass < MAX_CYCLES_PER_STEP; ++pass) {
            float start = _time;
            float end = std::min(start + remaining, duration);
            // A little slack, so a cycle of whole frames ends on its last frame despite rounding.
            if (end >= duration - 1e-5f) end = duration;
            float slice = end - start;
            FireBursts(start, end, _freshCycle);
            _freshCycle = false;
            if (_def.emission.enabled) {
                float rate = std::max(0.0f, _def.emission.rateOverTime *
                                                _def.emission.rateOverTimeMultiplier);
                _emitCarry += rate * slice;
                int whole = static_cast<int>(_emitCarry);
                _emitCarry -= static_cast<float>(whole);
                Emit(whole);
            }
            _time = end;
            remaining = std::max(0.0f, remaining - slice);
            if (_time < duration) break;
            if (!_def.loop) {
                // A burst placed exactly at the end still belongs to the cycle.
                for (const ParticleBurst& b : _def.emission.bursts)
                    if (_def.emission.enabled && b.time == duration) Emit(b.count);
                _playing = false;
                break;
            }
            _time = 0;
            _freshCycle = true;
            if (remaining <= 0) break;
        }
    }

    if (!_playing && _particles.empty() && !_stopActionDone) {
        _stopActionDone = true;
        switch (_def.stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: GetObject().SetActive(false); break;
        case ParticleStopAction::Destroy: GetObject().GetScene().Destroy(GetObject()); break;
        }
    }
}
