/*
 * Builds the particle effects as plain data, each pairing an emission with a look. Burst and
 * Stream turn a few numbers into a full emitter definition, and the functions in effects add
 * colours and sizes to it. Nothing is created in the scene until AddEffect puts a definition on an
 * object. Every effect carries its own fixed seed.
 */
#include "game/scenes/Effects.h"

#include "engine/core/SceneObject.h"
#include "game/scenes/Look.h"

namespace {

// A one-shot burst that removes its object when its last particle is gone.
struct BurstDef {
    int count = 1;
    float speed = 1; // units/second
    float lifetime = 1;
    uint32_t seed = 1;
};

// All particles leave at time 0 and live exactly as long as the emitter's duration, so a
// ToothSparks burst is over after 0.35 s. The particle cap equals the burst count, so the whole
// burst fits. The Destroy stop action removes the object itself, so put a burst on an object of
// its own.
ParticleEffectDef Burst(const BurstDef& burst) {
    return ParticleEffectDef{
        .duration = burst.lifetime,
        .loop = false,
        .playOnAwake = true,
        .startLifetime = burst.lifetime,
        .startSpeed = burst.speed,
        .startSize = 0.3f,
        .coneAngle = 70,
        .gravityModifier = 0.3f,
        .maxParticles = burst.count,
        .simulationSpace = ParticleSimulationSpace::World,
        .stopAction = ParticleStopAction::Destroy,
        .seed = burst.seed,
        .emission = {.rateOverTime = 0, .bursts = {{.time = 0, .count = burst.count}}}};
}

// A looping stream, waiting to be played unless it plays on awake.
struct StreamDef {
    // Designated initialisers must follow declaration order, so reordering these fields breaks the
    // calls below.
    float rate = 10; // particles/second
    float speed = 1; // units/second
    float lifetime = 1;
    // Keep this at or above rate times lifetime, or the cap thins the stream: BoostFlame needs 60
    // * 0.4 = 24 and allows 30.
    int maxParticles = 10;
    uint32_t seed = 1;
    bool playOnAwake = false;
    float coneAngle = 20;
    ParticleSimulationSpace space = ParticleSimulationSpace::World;
};

// Sets neither gravity nor a stop action, so both stay at the defaults of ParticleEffectDef,
// unlike in Burst.
ParticleEffectDef Stream(const StreamDef& stream) {
    return ParticleEffectDef{.duration = 1,
                             .loop = true,
                             .playOnAwake = stream.playOnAwake,
                             .startLifetime = stream.lifetime,
                             .startSpeed = stream.speed,
                             .startSize = 0.25f,
                             .coneAngle = stream.coneAngle,
                             .maxParticles = stream.maxParticles,
                             .simulationSpace = stream.space,
                             .seed = stream.seed,
                             .emission = {.rateOverTime = stream.rate}};
}

} // namespace

ParticleEffect& AddEffect(SceneObject& o, const EffectDef& def) {
    ParticleEffect& effect = o.AddComponent<ParticleEffect>(def.effect);
    // The lambda holds its own copy of the look, because def is often a temporary that ends with
    // the call.
    GameLook::Give(o, [look = def.look](SceneObject& e) { e.AddComponent<ParticleLook>(look); });
    return effect;
}

EffectDef effects::Trail() {
    return {Stream({.rate = 40, .speed = 0.2f, .lifetime = 0.5f, .maxParticles = 40, .seed = 11}),
            {.startColor = Rgb(0xffffff, 0.7f),
             .endColor = Rgb(0xbfe6ff, 0),
             .endSize = 2.5f,
             .sizeScale = 2.5f}};
}
// Local space makes the lines move along with their object, where the other streams leave
// particles behind in the world.
EffectDef effects::SpeedLines() {
    return {Stream({.rate = 30,
                    .speed = 8,
                    .lifetime = 0.3f,
                    .maxParticles = 20,
                    .seed = 12,
                    .playOnAwake = true,
                    .space = ParticleSimulationSpace::Local}),
            {.startColor = Rgb(0xffffff, 0.75f),
             .endColor = Rgb(0xffffff, 0),
             .sizeScale = 0.5f,
             .stretch = 0.12f,
             .additive = true}};
}
// Does not play on awake: the flame stays off until something plays the returned effect.
EffectDef effects::BoostFlame() {
    return {Stream({.rate = 60, .speed = 3, .lifetime = 0.4f, .maxParticles = 30, .seed = 13}),
            {.startColor = Rgb(0xffe066),
             .endColor = Rgb(0xff3b1f, 0),
             .endSize = 0.4f,
             .sizeScale = 3.5f,
             .additive = true}};
}
// At rate 1 and a 0.6 s lifetime there is at most about one particle alive. The cap of 200 leaves
// room for a rate of some 333 per second before it limits the stream.
EffectDef effects::Tornado() {
    return {Stream({.rate = 1,
                    .speed = 5,
                    .lifetime = 0.6f,
                    .maxParticles = 200,
                    .seed = 14,
                    .playOnAwake = true,
                    .coneAngle = 85}),
            {.startColor = Rgb(0xffffff, 0.6f),
             .endColor = Rgb(0xd8f0ff, 0),
             .endSize = 2,
             .sizeScale = 3,
             .stretch = 0.08f}};
}
EffectDef effects::ToothSparks() {
    return {Burst({.count = 16, .speed = 6, .lifetime = 0.35f, .seed = 21}),
            {.startColor = Rgb(0xfff6c0),
             .endColor = Rgb(0xff8a2a, 0),
             .endSize = 0.6f,
             .sizeScale = 1.2f,
             .stretch = 0.05f,
             .additive = true}};
}
EffectDef effects::BodyKnock() {
    return {Burst({.count = 8, .speed = 3, .lifetime = 0.4f, .seed = 22}),
            {.startColor = Rgb(0xe0e0e0, 0.8f),
             .endColor = Rgb(0xa0a0a0, 0),
             .endSize = 2,
             .sizeScale = 3}};
}
EffectDef effects::ObstructionBurst() {
    return {Burst({.count = 24, .speed = 5, .lifetime = 0.8f, .seed = 23}),
            {.startColor = Rgb(0xfff3b0),
             .endColor = Rgb(0xff7a3d, 0),
             .endSize = 2.2f,
             .sizeScale = 5,
             .additive = true}};
}
EffectDef effects::SandBurst() {
    return {Burst({.count = 12, .speed = 2.5f, .lifetime = 0.6f, .seed = 24}),
            {.startColor = Rgb(0xf0d9a0, 0.9f),
             .endColor = Rgb(0xd8b878, 0),
             .endSize = 2.5f,
             .sizeScale = 4}};
}
EffectDef effects::Confetti(int variant) {
    static constexpr uint32_t COLOURS[CONFETTI_COLOURS] = {0xff4d8d, 0x3fc8ff, 0xffd23f};
    // Negative variants fall back to 0 and large ones wrap, so the index stays inside COLOURS:
    // variant 4 gives 1, the second colour with seed 32.
    const int i = variant < 0 ? 0 : variant % CONFETTI_COLOURS;
    ParticleEffectDef def =
        Burst({.count = 40, .speed = 16, .lifetime = 1.6f, .seed = 31 + static_cast<uint32_t>(i)});
    // Replaces the cone of 70 and gravity of 0.3 that Burst sets, for a narrower shot that falls
    // sooner. Changing those values in Burst therefore leaves the confetti as it is.
    def.coneAngle = 35;
    def.gravityModifier = 0.6f;
    return {def,
            {.startColor = Rgb(COLOURS[i]),
             .endColor = Rgb(COLOURS[i], 0.2f),
             .endSize = 0.8f,
             .sizeScale = 2.5f}};
}
