// The particle effects' engine system. Effects that simulate in world space keep their
// particles in world positions, so when the scene shifts its origin they move with every root
// object. Added to the engine by the first effect that wakes.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

#include <cstddef>
#include <vector>

class ParticleEffect;

class ParticleSystem : public EngineSystem {
public:
    static ParticleSystem& Install(Engine& engine);
    void Register(ParticleEffect& effect);
    SystemSlot Slot() const override { return SystemSlot::Particles; }
    void OriginShifted(Vec3 shift) override;

private:
    void DropGone();

    std::vector<Ref<ParticleEffect>> _effects; // destroyed ones go at the next clean-up
    size_t _cleanAt = 64;
};
