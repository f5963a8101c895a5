/*
 * Logs the name of whatever the part touches, prefixed "t: " for a trigger and "c: " for a solid
 * collision; contacts change no state here.
 */
#include "game/throw/ThrowedObectPart.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

void ThrowedObectPart::Start() { _rb = GetComponent<Rigidbody>(); }

void ThrowedObectPart::OnTriggerEnter(Collider& other) {
    Log::Info("t: " + other.GetObject().Name());
}

void ThrowedObectPart::OnCollisionEnter(const Collision& collision) {
    if (collision.collider) Log::Info("c: " + collision.collider->GetObject().Name());
}
