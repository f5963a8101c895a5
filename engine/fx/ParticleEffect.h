// The particle effect component: emits particles by rate over time and by bursts for a duration
// (once or looping), and moves them until their lifetime is over. Particles are plain data in a
// flat array for a renderer to draw; every effect has its own seeded random stream, so a run is
// the same every time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <span>
#include <vector>

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const ParticleColor&) const = default;
};

struct Particle {
    Vec3 position{}; // in the effect's simulation space
    Vec3 velocity{}; // units per second, same space
    float age = 0;
    float lifetime = 1;
    float size = 1;
    ParticleColor color{};
};

struct ParticleBurst {
    float time = 0; // seconds into the cycle
    int count = 1;
};

// Rate over time is particles per second, multiplied by rateOverTimeMultiplier.
struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;
    float rateOverTimeMultiplier = 1;
    std::vector<ParticleBurst> bursts{};
};

enum class ParticleSimulationSpace { Local, World };
// What the effect does to its object once it has stopped and its last particle is gone.
enum class ParticleStopAction { None, Disable, Destroy };

struct ParticleEffectDef {
    float duration = 5; // seconds of one cycle
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    ParticleColor startColor{};
    // Emission directions spread in a cone of this half angle about the object's forward (+z).
    float coneAngle = 25;
    float gravityModifier = 0; // times the world gravity of 9.81 downwards
    int maxParticles = 1000;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    bool useUnscaledTime = false;
    ParticleStopAction stopAction = ParticleStopAction::None;
    uint32_t seed = 1;
    EmissionModule emission{};
};

class ParticleEffect final : public Component {
public:
    explicit ParticleEffect(ParticleEffectDef def = {});

    // Starts from the beginning of the cycle when not playing; no effect while playing.
    void Play();
    // Stops emitting; the particles already out live their lifetime.
    void Stop();
    // Removes every particle at once (emission state unchanged).
    void Clear();

    // Playing: started and not stopped, and not a finished single cycle.
    bool IsPlaying() const { return _playing; }
    // Playing or with particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }

    // Settings that may change while playing (the emission rate multiplier above all).
    EmissionModule& Emission() { return _def.emission; }
    const ParticleEffectDef& Def() const { return _def; }
    ParticleEffectDef& MutableDef() { return _def; }

    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    std::span<const Particle> Particles() const { return _particles; }
    // A particle's position in world space, whichever space it is simulated in.
    Vec3 WorldPosition(const Particle& particle) const;

    // Advances by `deltaSeconds` of the effect's clock; the per-frame step calls it.
    void Simulate(float deltaSeconds);
    // The world moved by `shift` (an origin shift): particles kept in world space go with it;
    // local ones already follow their object.
    void ShiftWorldParticles(Vec3 shift);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Emit(int count);
    void FireBursts(float from, float to, bool includeFrom);
    float NextFloat(); // [0, 1)

    ParticleEffectDef _def;
    std::vector<Particle> _particles;
    float _time = 0;
    float _emitCarry = 0; // fractional particles owed by the rate
    uint64_t _rng;
    bool _playing = false;
    bool _freshCycle = false;    // bursts at time 0 still due
    bool _stopActionDone = true; // until the first Play
};
