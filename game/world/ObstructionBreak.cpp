/*
 * The separate steps of breaking a prop, as functions that keep no state between calls: gather
 * colliders, switch their trigger flag, recognise and notify the weapon, then give the pieces
 * bodies and throw them. The caller holds the collider list and passes it from step to step. Its
 * order matters, since BlastPieces treats the first entry differently, and entries whose collider
 * is gone are skipped.
 */
#include "game/world/ObstructionBreak.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "game/throw/ThrowedObectPart.h"
#include "game/throw/ThrowedObject.h"

namespace ObstructionBreak {
bool IsWeaponPart(const Collider& other) {
    // Only the collider's own object counts here, while ReportToWeapon also searches its parents.
    const SceneObject& o = other.GetObject();
    return o.GetComponent<ThrowedObject>() || o.GetComponent<ThrowedObectPart>();
}

void ReportToWeapon(Collider& other, Collider* reported) {
    ThrowedObject* weapon = other.GetObject().GetComponentInParent<ThrowedObject>();
    if (weapon && reported) weapon->DoOnChildCollision(other, *reported);
}

void BlastPieces(const std::vector<Ref<Collider>>& pieces, Collider& other, const Blast& blast) {
    const Rigidbody* weaponBody = other.AttachedRigidbody();
    const Vec3 velocity = weaponBody ? weaponBody->Velocity() : Vec3::Zero();
    // The blast scales with the weapon's speed: 30 units per second at a rate of 0.2 gives 6.
    // Without a body the speed is zero, and the pieces just get their bodies and gravity.
    const float force = velocity.Length();
    const Vec3 at = other.GetTransform().Position();

    // Every piece after the first becomes a body of its own; the first brings its body from the
    // scene. An object holding several pieces gets one body, which they share.
    for (size_t i = 0; i < pieces.size(); ++i) {
        Collider* piece = pieces[i].Get();
        if (!piece) continue;
        SceneObject& o = piece->GetObject();
        // A later piece needs a body on its own object, or it would stay tied to one further up;
        // the first may use whichever body it is attached to.
        const bool needsBody =
            i > 0 ? o.GetComponent<Rigidbody>() == nullptr : piece->AttachedRigidbody() == nullptr;
        if (needsBody) o.AddComponent<Rigidbody>();
    }

    // A second pass, so that each piece has its body before the first push. The pushes go by
    // collider: two pieces sharing a body push it twice.
    for (const Ref<Collider>& ref : pieces) {
        Collider* piece = ref.Get();
        Rigidbody* body = piece ? piece->AttachedRigidbody() : nullptr;
        if (!body) continue;
        body->SetMass(blast.mass);
        body->SetUseGravity(true);
        // As a velocity change the push ignores mass, so blast.mass does not alter the launch
        // speed.
        body->AddExplosionForce(force * blast.forceRate, at, EXPLOSION_RADIUS,
                                blast.upwardsModifier, ForceMode::VelocityChange);
        body->AddForceAtPosition(velocity * WEAPON_VELOCITY_RATE, at, ForceMode::VelocityChange);
    }
}

void SpawnBurst(const Template& effect, SceneObject& obstruction, const Collider& other) {
    if (!effect) return; // a prop without a burst still breaks
    SceneObject& burst = obstruction.GetScene().Instantiate(effect, &obstruction.GetTransform());
    // The point of the weapon collider's bounds nearest to the prop's origin.
    burst.GetTransform().SetPosition(
        other.ClosestPointOnBounds(obstruction.GetTransform().Position()));
    burst.SetActive(true);
}

void MoveToCrashedLayer(const std::vector<Ref<Collider>>& pieces) {
    const int layer = Layers::NameToLayer(CRASHED_LAYER);
    if (layer < 0) return; // the missing layer is already logged; keep the pieces' own
    for (const Ref<Collider>& piece : pieces)
        if (piece) piece->GetObject().SetLayer(layer);
}

void SetTriggers(const std::vector<Ref<Collider>>& colliders, bool trigger) {
    for (const Ref<Collider>& c : colliders)
        if (c) c->SetTrigger(trigger);
}

std::vector<Ref<Collider>> Gather(const SceneObject& root, bool includeInactive) {
    std::vector<Ref<Collider>> out;
    // The search order decides which collider comes first.
    for (Collider* c : root.GetComponentsInChildren<Collider>(includeInactive)) out.emplace_back(c);
    return out;
}
} // namespace ObstructionBreak
