/*
 * Spawns particle effects in a test scene, runs a counted number of frames and checks how many
 * particles there are, where they are and what state the effect is in. Frame counts stand for time
 * at 60 frames a second, so the expected numbers follow from the rate, burst times and lifetime in
 * the definition. Playing and alive are separate states: an effect that has stopped emitting stays
 * alive until its last particle is gone.
 */
#include "engine/fx/ParticleEffect.h"
#include "engine/core/Time.h"

#include "tests/support/SceneTest.h"

namespace {
// Seconds in one frame of Step(); the position checks multiply by it, so it has to match the frame
// time the fixture runs at.
constexpr float DT = 1.0f / 60.0f;
} // namespace

class ParticleEffectTest : public SceneTest {
protected:
    ParticleEffect& SpawnEffect(ParticleEffectDef def, const char* name = "Effect") {
        return *Spawn(name, [&](SceneObject& o) {
                    o.AddComponent<ParticleEffect>(def);
                }).GetComponent<ParticleEffect>();
    }
};

TEST_F(ParticleEffectTest, BurstsFireOncePerCycleAtTheirTime) {
    ParticleEffect& fx = SpawnEffect(
        {.duration = 1,
         .loop = true,
         .startLifetime = 10,
         .emission = {.rateOverTime = 0,
                      .bursts = {{.time = 0, .count = 5}, {.time = 0.5f, .count = 3}}}});
    Step();
    EXPECT_EQ(fx.ParticleCount(), 5) << "the burst at 0 fires in the first step";
    // That makes 29 frames, or 0.483 s, just short of the burst at 0.5. Three more make 32 (0.533
    // s) and add 3; thirty more make 62 (1.033 s), past the one-second cycle. Nothing dies within
    // the 10 s lifetime, so the count is all that was emitted.
    Step(28);
    EXPECT_EQ(fx.ParticleCount(), 5);
    Step(3);
    EXPECT_EQ(fx.ParticleCount(), 8);
    Step(30);
    EXPECT_EQ(fx.ParticleCount(), 13) << "the next cycle fires the burst at 0 again";
}

TEST_F(ParticleEffectTest, RateTimesMultiplierSetsParticlesPerSecond) {
    ParticleEffect& fx = SpawnEffect(
        {.startLifetime = 100, .emission = {.rateOverTime = 2, .rateOverTimeMultiplier = 0}});
    Step(60);
    EXPECT_EQ(fx.ParticleCount(), 0) << "a zero multiplier emits nothing";
    fx.Emission().rateOverTimeMultiplier = 15; // 30 per second
    Step(60);
    EXPECT_NEAR(fx.ParticleCount(), 30, 1);
    // At 2 * 1.5 = 3 per second a frame earns 0.05 of a particle, so dropping the fraction each
    // frame would emit none. Two seconds add 6 to the 30 already out.
    fx.Emission().rateOverTimeMultiplier = 1.5f; // 3 per second: fractions carry over
    Step(120);
    EXPECT_NEAR(fx.ParticleCount(), 36, 1);
}

TEST_F(ParticleEffectTest, StopEndsEmissionAndLetsParticlesLiveOut) {
    ParticleEffect& fx = SpawnEffect({.startLifetime = 0.5f, .emission = {.rateOverTime = 60}});
    // Twenty frames are 0.33 s, under the 0.5 s lifetime, so none has died by the time of the
    // Stop, nor in the one frame after it. Thirty further frames outlast even the youngest.
    Step(20);
    int out = fx.ParticleCount();
    ASSERT_GT(out, 10);
    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(fx.IsAlive());
    Step();
    EXPECT_EQ(fx.ParticleCount(), out) << "none emitted, none cut short";
    Step(30);
    EXPECT_EQ(fx.ParticleCount(), 0);
    EXPECT_FALSE(fx.IsAlive());

    fx.Play();
    Step(10);
    EXPECT_GT(fx.ParticleCount(), 0) << "Play starts again after a Stop";
    fx.Clear();
    EXPECT_EQ(fx.ParticleCount(), 0);
}

TEST_F(ParticleEffectTest, ParticlesMoveFromTheEmitterAndDieAtTheirLifetime) {
    ParticleEffect& fx =
        SpawnEffect({.startLifetime = 0.5f,
                     .startSpeed = 6,
                     .coneAngle = 0,
                     .simulationSpace = ParticleSimulationSpace::World,
                     .emission = {.rateOverTime = 0, .bursts = {{.time = 0, .count = 1}}}});
    fx.GetTransform().SetPosition({1, 2, 3});
    fx.GetTransform().SetEulerAngles({0, 90, 0}); // forward is now +x
    // The pose is set before the first frame, so the burst is born at (1,2,3). It does not move in
    // the frame of its birth; 15 more carry it 6 * 0.25 = 1.5 along +x, and 30 bring it to its
    // lifetime.
    Step();
    ASSERT_EQ(fx.ParticleCount(), 1);
    Step(15);
    Vec3 p = fx.WorldPosition(fx.Particles()[0]);
    EXPECT_NEAR(p.x, 1 + 6 * 15 * DT, 1e-3);
    EXPECT_NEAR(p.z, 3, 1e-3);
    Step(15);
    EXPECT_EQ(fx.ParticleCount(), 0);
}

TEST_F(ParticleEffectTest, EffectsWithTheSameSeedMatchAndAnotherSeedDiffers) {
    auto def = [](uint32_t seed) {
        return ParticleEffectDef{
            .startLifetime = 10, .seed = seed, .emission = {.rateOverTime = 30}};
    };
    ParticleEffect& a = SpawnEffect(def(7));
    ParticleEffect& b = SpawnEffect(def(7));
    ParticleEffect& c = SpawnEffect(def(8));
    Step(30);
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    ASSERT_GT(a.ParticleCount(), 0);
    EXPECT_EQ(a.Particles()[3].velocity, b.Particles()[3].velocity);
    EXPECT_NE(a.Particles()[3].velocity, c.Particles()[3].velocity);
}

TEST_F(ParticleEffectTest, OneShotWithDestroyActionRemovesItsObjectOnceItsParticlesAreGone) {
    ParticleEffect& fx =
        SpawnEffect({.duration = 0.25f,
                     .loop = false,
                     .startLifetime = 0.5f,
                     .stopAction = ParticleStopAction::Destroy,
                     .emission = {.rateOverTime = 20, .bursts = {{.time = 0, .count = 4}}}},
                    "Sparks");
    // Taken before any frame runs: it turns false when the object is destroyed, while fx would
    // then refer to a component that is gone. The loop therefore tests it before each read of fx.
    Ref<SceneObject> object = fx.GetObject();
    Step(16); // the cycle is over: no more emission, particles still out
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(fx.IsAlive());
    // Gone in the frame its last particle dies, not before: while the object lives it has some.
    int frames = 16;
    while (object && frames < 60) {
        EXPECT_GT(fx.ParticleCount(), 0) << "frame " << frames;
        Step();
        ++frames;
    }
    EXPECT_FALSE(object);
    EXPECT_LE(frames, 16 + 31) << "no later than a lifetime after the cycle ended";
}

TEST_F(ParticleEffectTest, NotPlayedEffectWithDestroyActionStays) {
    // It has no particles and is not playing, just like a finished effect, but no cycle has run to
    // its end, so the stop action must not fire.
    ParticleEffect& fx =
        SpawnEffect({.playOnAwake = false, .stopAction = ParticleStopAction::Destroy});
    Ref<SceneObject> object = fx.GetObject();
    Step(5);
    EXPECT_TRUE(object);
    EXPECT_FALSE(fx.IsAlive());
}

TEST_F(ParticleEffectTest, UnscaledEffectRunsOnRealTimeInSlowMotion) {
    ParticleEffectDef def{
        .duration = 1, .loop = false, .startLifetime = 10, .emission = {.rateOverTime = 60}};
    ParticleEffect& scaled = SpawnEffect(def);
    def.useUnscaledTime = true;
    ParticleEffect& real = SpawnEffect(def);
    // Sixty frames are one real second but 0.1 s of scaled time: 60 particles against 6.
    engine.GetTime().SetTimeScale(0.1f);
    Step(60);
    EXPECT_FALSE(real.IsPlaying()) << "a one-second cycle ends after one real second";
    EXPECT_NEAR(real.ParticleCount(), 60, 1);
    EXPECT_TRUE(scaled.IsPlaying());
    EXPECT_NEAR(scaled.ParticleCount(), 6, 1);
    engine.GetTime().SetTimeScale(1);
}

// The world moving back by an origin shift takes world-space particles with it, so they stay
// where they were against their emitter; local ones follow their object anyway.
TEST_F(ParticleEffectTest, OriginShiftMovesWorldParticlesWithTheScene) {
    auto def = [](ParticleSimulationSpace space) {
        return ParticleEffectDef{
            .startLifetime = 10,
            .startSpeed = 6,
            .coneAngle = 0,
            .simulationSpace = space,
            .emission = {.rateOverTime = 0, .bursts = {{.time = 0, .count = 1}}}};
    };
    ParticleEffect& world = SpawnEffect(def(ParticleSimulationSpace::World), "World");
    ParticleEffect& local = SpawnEffect(def(ParticleSimulationSpace::Local), "Local");
    world.GetTransform().SetPosition({0, 0, 70000});
    local.GetTransform().SetPosition({0, 0, 70000});
    Step(10);
    ASSERT_EQ(world.ParticleCount(), 1);
    ASSERT_EQ(local.ParticleCount(), 1);
    const Vec3 worldBefore = world.WorldPosition(world.Particles()[0]);
    const Vec3 localBefore = local.WorldPosition(local.Particles()[0]);

    constexpr Vec3 SHIFT{0, 0, -65536};
    scene().RequestOriginShift(SHIFT);
    Step(); // the shift lands at the frame's end, after the particles moved one more step
    // (born in the first frame, they have moved in ten since)
    const Vec3 frame = Vec3{0, 0, 6} * DT;
    EXPECT_EQ(world.GetTransform().Position(), (Vec3{0, 0, 70000 - 65536}));
    // At 6 / 60 = 0.1 a frame, a particle stands at about 70000.9 before the shift. One more frame
    // and the -65536 bring it to about 4465, one unit ahead of the emitter at 4464.
    for (const auto& [fx, before] : {std::pair{&world, worldBefore}, {&local, localBefore}}) {
        const Vec3 p = fx->WorldPosition(fx->Particles()[0]);
        // Out at 70,000 a float's step is 7.8 mm: a few steps of slack.
        EXPECT_NEAR(p.z, before.z + frame.z + SHIFT.z, 0.05) << fx->GetObject().Name();
        EXPECT_NEAR(p.z - fx->GetTransform().Position().z, 6 * 10 * DT, 0.05)
            << fx->GetObject().Name() << ": as far from its emitter as before the shift";
    }
}
