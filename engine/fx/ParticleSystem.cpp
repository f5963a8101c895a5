#include "engine/fx/ParticleSystem.h"

#include "engine/fx/ParticleEffect.h"

#include <algorithm>

ParticleSystem& ParticleSystem::Install(Engine& engine) {
    if (auto* existing = engine.GetSystem<ParticleSystem>()) return *existing;
    return engine.AddSystem<ParticleSystem>();
}

void ParticleSystem::Register(ParticleEffect& effect) {
    // Bursts come and go all play long: the gone ones are dropped once they could be half.
    if (_effects.size() >= _cleanAt) {
        DropGone();
        _cleanAt = std::max<size_t>(64, 2 * _effects.size());
    }
    _effects.emplace_back(effect);
}

void ParticleSystem::OriginShifted(Vec3 shift) {
    DropGone();
    for (const Ref<ParticleEffect>& ref : _effects)
        if (ParticleEffect* effect = ref.Get()) effect->ShiftWorldParticles(shift);
}

void ParticleSystem::DropGone() {
    std::erase_if(_effects, [](const Ref<ParticleEffect>& r) { return r.Get() == nullptr; });
}
