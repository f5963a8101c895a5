// The sweep of continuous bodies between steps. A fast body can cross a prop or the ground
// within one step. Bullet's own continuous test takes single convex shapes only and skips
// triggers, so each solid part of a continuous body is swept here from its pose before the step
// to its pose after it: the body is put back where its first part would have met a solid shape
// (the contact and the response follow in the next step, as for any touch), and the triggers its
// parts met on the way enter as if they had overlapped. Private to engine/physics.
#pragma once

#include "engine/physics/detail/PhysicsState.h"

#include <cstddef>
#include <vector>

struct btDbvtProxy;

// A trigger that a swept part went through in this step.
struct CrossedTrigger {
    ColliderState* part;
    ColliderState* trigger;
};

class ContinuousSweep {
public:
    explicit ContinuousSweep(btCollisionWorld& world) : _world(world) {}

    // Before the step: each continuous body keeps the pose its sweep starts from. The bodies
    // (in registration order) must stay registered until CrossedTriggers.
    void Arm(const std::vector<BodyState*>& bodies);
    // After the step: puts each continuous body back to where its first part met a solid shape.
    void StopAtSolids();
    // Then: the triggers each body's parts crossed on the way, bodies in registration order,
    // parts in child order. Disarms the bodies.
    std::vector<CrossedTrigger> CrossedTriggers();

private:
    bool Overlaps(const ColliderState& part, const btConvexShape& shape, const btTransform& pose);
    btScalar FirstOverlap(const ColliderState& part, const btConvexShape& shape,
                          const btTransform& a, const btTransform& z);

    // A part's path through the step, and the boxes its sweeps can meet anything in.
    struct PartPath {
        btTransform a, z;
        btVector3 solidLow, solidHigh, triggerLow, triggerHigh;
    };
    // An armed body's part paths and the proxies gathered near them.
    struct Span {
        size_t paths = 0, near = 0, nearEnd = 0;
        bool kept = false; // not put back: the paths hold for the trigger sweep
    };
    void Gather(const btVector3& low, const btVector3& high);
    template <class Wanted>
    bool AnyNear(const Span& span, const btVector3& low, const btVector3& high,
                 const Wanted& wanted) const;

    btCollisionWorld& _world;
    std::vector<BodyState*> _armed; // the few continuous bodies of a step, out of them all
    std::vector<Span> _spans;       // by armed body
    std::vector<PartPath> _paths;
    std::vector<const btDbvtProxy*> _near;
};
