// The game scene's particle effects: how each emits and how its particles look, made together
// so that no effect goes without its look (the look is built only when looks are on).
#pragma once

#include "engine/fx/ParticleEffect.h"
#include "engine/render/ParticleLook.h"

class SceneObject;

struct EffectDef {
    ParticleEffectDef effect;
    ParticleLookDef look;
};

// Adds the effect to `o` and names its look.
ParticleEffect& AddEffect(SceneObject& o, const EffectDef& def);

namespace effects {
// The saw's trail, speed lines and boost flames, and the thrower's spin tornado.
EffectDef Trail();
EffectDef SpeedLines();
EffectDef BoostFlame();
EffectDef Tornado();
// One-shot bursts: a tooth's sparks, the body's knock, a prop's break, the ground's sand.
EffectDef ToothSparks();
EffectDef BodyKnock();
EffectDef ObstructionBurst();
EffectDef SandBurst();
// The goal's confetti: one colour of it per variant (0 to CONFETTI_COLOURS - 1), shot upward.
inline constexpr int CONFETTI_COLOURS = 3;
EffectDef Confetti(int variant);
} // namespace effects
