// The break both obstruction kinds share: who may break them, the report to the weapon, the
// blast that sends the pieces flying, the burst effect, and turning the pieces into debris.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace ObstructionBreak {
inline constexpr float EXPLOSION_RADIUS = 100;
inline constexpr float WEAPON_VELOCITY_RATE = 1.4f;
inline constexpr const char* CRASHED_LAYER = "Crashed";

// Only the weapon breaks obstructions: its root or one of its parts, not debris or props.
bool IsWeaponPart(const Collider& other);
// Tells the weapon that `other` belongs to which of its colliders hit `reported`; nothing
// when no weapon holds `other` or there is nothing to report.
void ReportToWeapon(Collider& other, Collider* reported);

struct Blast {
    float mass = 0.1f;
    float forceRate = 0.2f;
    float upwardsModifier = 1;
};
// Gives every piece a free body (the first keeps its own) and throws them away from `other`
// and along its velocity, read once.
void BlastPieces(const std::vector<Ref<Collider>>& pieces, Collider& other, const Blast& blast);
// The burst, as a child of the obstruction, at the point of `other`'s bounds nearest to it.
void SpawnBurst(const Template& effect, SceneObject& obstruction, const Collider& other);
void MoveToCrashedLayer(const std::vector<Ref<Collider>>& pieces);
void SetTriggers(const std::vector<Ref<Collider>>& colliders, bool trigger);
std::vector<Ref<Collider>> Gather(const SceneObject& root, bool includeInactive);
} // namespace ObstructionBreak
