// Which collider pairs touch after each step, and the collision-enter and trigger-enter notices
// for the pairs that began to: found in Bullet's contact manifolds and in the triggers swept
// bodies crossed, sent in a fixed order (by the lower registration sequence of each pair).
// Private to engine/physics.
#pragma once

#include "engine/physics/Collision.h"
#include "engine/physics/detail/ContinuousSweep.h"
#include "engine/physics/detail/PairSet.h"

#include <vector>

class ContactTracker {
public:
    struct Notice {
        bool trigger;
        Collider* a;
        Collider* b;
        Collision forA; // what a's side hears: the record of b
        Collision forB;
    };

    // The pairs that start touching in this step, in notice order; the manifolds' pairs count
    // first, then `crossed`.
    std::vector<Notice> Gather(btCollisionDispatcher& dispatcher,
                               const std::vector<CrossedTrigger>& crossed);
    // To the components on each collider's object, then on its body's object.
    static void Deliver(std::vector<Notice>& notices);

private:
    // Collider pairs touching after the last step, and the ones found in this step.
    PairSet _touching, _now;
};
