#include "engine/physics/detail/ContinuousSweep.h"

#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <optional>

namespace {
// A continuous body's boxes sweep for solids this much smaller on every side: it stops that
// far into what it met, so the next step finds the contact, and a box resting on the ground
// slides over the seam to the next tile instead of catching on its end.
constexpr float SWEEP_INSET = 0.04f;

struct TriggerSweep final : btCollisionWorld::ConvexResultCallback {
    const ColliderState* part = nullptr;
    std::vector<ColliderState*> met;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag || !tag->trigger || !tag->collider || tag->body == part->owner) return false;
        return (LayerBit(part->layer) & tag->collideBits) &&
               (tag->layerBits & LayerRow(part->layer));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        if (const ObjectTag* tag = TagOf(result.m_hitCollisionObject))
            if (std::find(met.begin(), met.end(), tag->collider) == met.end())
                met.push_back(tag->collider);
        return m_closestHitFraction; // stays 1: keep looking further along
    }
};

// The nearest solid shape a part runs into; surfaces it slides along or leaves do not count.
// The cast's normal has no dependable sign: Bullet orients it by the two shapes' centres,
// and a ground tile's centre can lie a thousand units ahead of the part, so a landing could
// read as leaving the ground (the part went in) and rising out of it as running in (the
// part stayed stuck). It is turned here to point from the surface to the part.
struct SolidSweep final : btCollisionWorld::ClosestConvexResultCallback {
    SolidSweep(const ColliderState& part, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), _part(&part), _from(from), _motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag || tag->trigger || (tag->body && tag->body == _part->owner)) return false;
        return (LayerBit(_part->layer) & tag->collideBits) &&
               (tag->layerBits & LayerRow(_part->layer));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorld) override {
        const btVector3 normal = normalInWorld
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        // The sweep's hit point is in world space.
        const btVector3 centre = _from + _motion * result.m_hitFraction;
        const btScalar side = normal.dot(centre - result.m_hitPointLocal);
        const btVector3 out = side < 0 ? -normal : normal;
        if (out.dot(_motion) >= 0) return 1;
        result.m_hitNormalLocal = out;
        return ClosestConvexResultCallback::addSingleResult(result, true);
    }

private:
    const ColliderState* _part;
    btVector3 _from;
    btVector3 _motion;
};

// Whether a part's shape at `pose` reaches into a solid shape it may meet.
struct SolidOverlap final : btCollisionWorld::ContactResultCallback {
    const ColliderState* part = nullptr;
    bool met = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag || tag->trigger || (tag->body && tag->body == part->owner)) return false;
        return (LayerBit(part->layer) & tag->collideBits) &&
               (tag->layerBits & LayerRow(part->layer));
    }
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (p.getDistance() < 0) met = true;
        return 0;
    }
};

btTransform PartPose(const BodyState& b, const ColliderState& c, const btTransform& at) {
    return b.compound ? at * b.compound->getChildTransform(c.childIndex) : at;
}
} // namespace

void ContinuousSweep::Arm(const std::vector<BodyState*>& bodies) {
    for (BodyState* b : bodies) {
        b->sweepArmed =
            b->inWorld && b->body->IsContinuous() && !b->body->IsKinematic() && !b->solids.empty();
        if (b->sweepArmed) b->sweepFrom = b->rigid->getWorldTransform();
    }
}

bool ContinuousSweep::Overlaps(const ColliderState& part, const btConvexShape& shape,
                               const btTransform& pose) {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(pose);
    SolidOverlap check;
    check.part = &part;
    _world.contactTest(&probe, check);
    return check.met;
}

// The cast gives up without a hit when its normal comes out the wrong way round (see
// SolidSweep), so a part that ends the step inside a solid it was clear of at the start is
// put back by halving the step to where it was still clear.
btScalar ContinuousSweep::FirstOverlap(const ColliderState& part, const btConvexShape& shape,
                                       const btTransform& a, const btTransform& z) {
    if (!Overlaps(part, shape, z) || Overlaps(part, shape, a)) return 1;
    btScalar clear = 0, in = 1;
    for (int i = 0; i < 12; ++i) {
        const btScalar mid = (clear + in) / 2;
        const btTransform at(a.getRotation().slerp(z.getRotation(), mid),
                             a.getOrigin().lerp(z.getOrigin(), mid));
        (Overlaps(part, shape, at) ? in : clear) = mid;
    }
    return clear;
}

// Puts each continuous body back to where its first part met a solid shape in this step.
void ContinuousSweep::StopAtSolids(const std::vector<BodyState*>& bodies) {
    for (BodyState* b : bodies) {
        if (!b->sweepArmed || !b->inWorld) continue;
        const btTransform from = b->sweepFrom;
        const btTransform to = b->rigid->getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length2() < 1e-8f) continue;
        btScalar first = 1;
        for (ColliderState* c : b->solids) {
            auto* convex = dynamic_cast<const btConvexShape*>(c->shape.get());
            if (!convex) continue;
            std::optional<btBoxShape> inset;
            if (auto* box = dynamic_cast<const btBoxShape*>(convex)) {
                btVector3 half = box->getHalfExtentsWithMargin() -
                                 btVector3(SWEEP_INSET, SWEEP_INSET, SWEEP_INSET);
                half.setMax(btVector3(1e-3f, 1e-3f, 1e-3f));
                inset.emplace(half); // its margin stays inside its thinnest side
                convex = &*inset;
            }
            const btTransform a = PartPose(*b, *c, from), z = PartPose(*b, *c, to);
            SolidSweep sweep(*c, a.getOrigin(), z.getOrigin());
            _world.convexSweepTest(convex, a, z, sweep, 0);
            if (sweep.hasHit())
                first = std::min(first, sweep.m_closestHitFraction);
            else
                first = std::min(first, FirstOverlap(*c, *convex, a, z));
        }
        if (first >= 1) continue;
        btTransform stop(from.getRotation().slerp(to.getRotation(), first),
                         from.getOrigin().lerp(to.getOrigin(), first));
        b->rigid->setWorldTransform(stop);
        b->rigid->setInterpolationWorldTransform(stop);
        b->tag.boundsStale = true;
    }
}

std::vector<CrossedTrigger>
ContinuousSweep::CrossedTriggers(const std::vector<BodyState*>& bodies) {
    std::vector<CrossedTrigger> crossed;
    for (BodyState* b : bodies) {
        if (!b->sweepArmed || !b->inWorld) continue;
        b->sweepArmed = false;
        const btTransform& to = b->rigid->getWorldTransform();
        if ((to.getOrigin() - b->sweepFrom.getOrigin()).length2() < 1e-8f &&
            to.getRotation() == b->sweepFrom.getRotation())
            continue;
        for (ColliderState* c : b->solids) {
            auto* convex = dynamic_cast<const btConvexShape*>(c->shape.get());
            if (!convex) continue;
            TriggerSweep sweep;
            sweep.part = c;
            _world.convexSweepTest(convex, PartPose(*b, *c, b->sweepFrom), PartPose(*b, *c, to),
                                   sweep, 0);
            for (ColliderState* t : sweep.met) crossed.push_back({c, t});
        }
    }
    return crossed;
}
