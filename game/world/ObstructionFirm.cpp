/*
 * Swaps an intact model for a pre-broken one when a weapon part first enters its trigger. Start
 * gathers both models' colliders and turns them into triggers; OnTriggerEnter reports the hit,
 * swaps the models and throws the pieces, and DeactiveTrigger then makes those pieces solid.
 */
#include "game/world/ObstructionFirm.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "game/world/ObstructionBreak.h"

namespace {
// A smaller lift than the one-model kind: the pre-broken pieces stay lower.
constexpr float UPWARDS_MODIFIER = 0.8f;
} // namespace

void ObstructionFirm::Start() {
    SF_ASSERT(_normalRoot && _crashedRoot, "ObstructionFirm needs both models set by the scene");
    _normalRoot->SetActive(true);
    _crashedRoot->SetActive(false);
    _normalColls = ObstructionBreak::Gather(*_normalRoot, false);
    // The broken model is hidden by now, so hidden colliders count.
    _crashedColls = ObstructionBreak::Gather(*_crashedRoot, true);
    ObstructionBreak::SetTriggers(_normalColls, true);
    ObstructionBreak::SetTriggers(_crashedColls, true);
}

void ObstructionFirm::OnTriggerEnter(Collider& other) {
    if (_isCrashed) return;
    if (!ObstructionBreak::IsWeaponPart(other)) return;
    ObstructionBreak::ReportToWeapon(other,
                                     _normalColls.empty() ? nullptr : _normalColls.front().Get());
    // Set before the swap and the blast, so a second weapon part entering the trigger can neither
    // report nor blast again.
    _isCrashed = true;
    if (_normalRoot) _normalRoot->SetActive(false);
    if (_crashedRoot) _crashedRoot->SetActive(true);
    ObstructionBreak::BlastPieces(
        _crashedColls, other,
        {.mass = mass, .forceRate = forceRate, .upwardsModifier = UPWARDS_MODIFIER});
    ObstructionBreak::SpawnBurst(_explosionEff, GetObject(), other);
    StartRoutine(DeactiveTrigger(0));
}

Routine ObstructionFirm::DeactiveTrigger(float delaySec) {
    // The layer changes while the pieces are still triggers, so they are already on it when they
    // turn solid.
    ObstructionBreak::MoveToCrashedLayer(_crashedColls);
    co_await WaitSeconds{delaySec};
    ObstructionBreak::SetTriggers(_crashedColls, false);
}
