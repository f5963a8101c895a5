/*
 * Turns a standing prop into loose pieces at the first weapon contact: Awake gathers the colliders
 * as triggers, OnTriggerEnter reports the hit and blasts them, and DeactiveTrigger then makes them
 * solid.
 */
#include "game/world/Obstruction.h"

#include "engine/core/SceneObject.h"
#include "game/world/ObstructionBreak.h"

namespace {
constexpr float UPWARDS_MODIFIER = 1.0f;
} // namespace

void Obstruction::Awake() {
    _colls = ObstructionBreak::Gather(GetObject(), false);
    ObstructionBreak::SetTriggers(_colls, true);
}

void Obstruction::OnTriggerEnter(Collider& other) {
    if (_isCrashed) return;
    if (!ObstructionBreak::IsWeaponPart(other)) return;
    // The first collider stands for the whole prop; with none gathered, nothing is reported.
    ObstructionBreak::ReportToWeapon(other, _colls.empty() ? nullptr : _colls.front().Get());
    // Set before any piece moves, so a second weapon collider in this step finds it.
    _isCrashed = true;
    ObstructionBreak::BlastPieces(
        _colls, other, {.mass = mass, .forceRate = forceRate, .upwardsModifier = UPWARDS_MODIFIER});
    ObstructionBreak::SpawnBurst(_explosionEff, GetObject(), other);
    StartRoutine(DeactiveTrigger(0));
}

Routine Obstruction::DeactiveTrigger(float delaySec) {
    ObstructionBreak::MoveToCrashedLayer(_colls);
    // The layer changes before this wait and the triggers end after it, so pieces never turn solid
    // ahead of the layer step.
    co_await WaitSeconds{delaySec};
    ObstructionBreak::SetTriggers(_colls, false);
}
