#include "engine/physics/detail/ContinuousSweep.h"

#include "engine/physics/Rigidbody.h"

#include <LinearMath/btTransformUtil.h>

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
    bool needsCollision(btBroadphaseProxy* proxy) const override;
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
    bool needsCollision(btBroadphaseProxy* proxy) const override;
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
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (p.getDistance() < 0) met = true;
        return 0;
    }
};

btTransform PartPose(const BodyState& b, const ColliderState& c, const btTransform& at) {
    return b.compound ? at * b.compound->getChildTransform(c.childIndex) : at;
}

// Every shape Collider builds is convex.
const btConvexShape& ConvexOf(const ColliderState& c) {
    return *static_cast<const btConvexShape*>(c.shape.get());
}

// The box that holds every proxy a sweep of `shape` from `a` to `z` can visit: the cast's own
// box (its turning included, as Bullet bounds it) around each point of the path, padded well
// past rounding. Bullet's sweep finds no proxy outside it.
void SweptBox(const btConvexShape& shape, const btTransform& a, const btTransform& z,
              btVector3& low, btVector3& high) {
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(a, z, 1, linear, angular);
    btTransform turn = btTransform::getIdentity();
    turn.setRotation(a.getRotation());
    btVector3 castLow, castHigh;
    shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1, castLow, castHigh);
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    low = a.getOrigin();
    low.setMin(z.getOrigin());
    low += castLow - pad;
    high = a.getOrigin();
    high.setMax(z.getOrigin());
    high += castHigh + pad;
}

const ObjectTag* ProxyTag(const btBroadphaseProxy* proxy) {
    return TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// Whether the broadphase holds, in the box, a proxy that `wanted` takes: when none, a sweep or
// an overlap test in that box meets nothing and need not run.
template <class Wanted>
bool AnyInBox(btBroadphaseInterface& broadphase, const btVector3& low, const btVector3& high,
              const Wanted& wanted) {
    struct Look final : btBroadphaseAabbCallback {
        const Wanted* wanted;
        bool found = false;
        bool process(const btBroadphaseProxy* proxy) override {
            if (!found && (*wanted)(ProxyTag(proxy))) found = true;
            return !found;
        }
    } look;
    look.wanted = &wanted;
    broadphase.aabbTest(low, high, look);
    return look.found;
}

// Whether the part's layer and the object's meet, both ways.
bool LayersMeet(const ColliderState& part, const ObjectTag& tag) {
    return (LayerBit(part.layer) & tag.collideBits) && (tag.layerBits & LayerRow(part.layer));
}

// A solid a part may meet, as its sweep and overlap tests take them.
bool SolidFor(const ColliderState& part, const ObjectTag* tag) {
    if (!tag || tag->trigger || (tag->body && tag->body == part.owner)) return false;
    return LayersMeet(part, *tag);
}

// A trigger a part may cross, as its trigger sweep takes them.
bool TriggerFor(const ColliderState& part, const ObjectTag* tag) {
    if (!tag || !tag->trigger || !tag->collider || tag->body == part.owner) return false;
    return LayersMeet(part, *tag);
}
bool TriggerSweep::needsCollision(btBroadphaseProxy* proxy) const {
    return TriggerFor(*part, ProxyTag(proxy));
}
bool SolidSweep::needsCollision(btBroadphaseProxy* proxy) const {
    return SolidFor(*_part, ProxyTag(proxy));
}
bool SolidOverlap::needsCollision(btBroadphaseProxy* proxy) const {
    return SolidFor(*part, ProxyTag(proxy));
}
} // namespace

void ContinuousSweep::Arm(const std::vector<BodyState*>& bodies) {
    _armed.clear();
    for (BodyState* b : bodies) {
        b->sweepArmed =
            b->inWorld && b->body->IsContinuous() && !b->body->IsKinematic() && !b->solids.empty();
        if (!b->sweepArmed) continue;
        b->sweepFrom = b->rigid->getWorldTransform();
        _armed.push_back(b);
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
void ContinuousSweep::StopAtSolids() {
    for (BodyState* b : _armed) {
        if (!b->sweepArmed || !b->inWorld) continue;
        const btTransform from = b->sweepFrom;
        const btTransform to = b->rigid->getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length2() < 1e-8f) continue;
        btScalar first = 1;
        for (ColliderState* c : b->solids) {
            const btConvexShape* convex = &ConvexOf(*c);
            std::optional<btBoxShape> inset;
            if (convex->getShapeType() == BOX_SHAPE_PROXYTYPE) {
                btVector3 half =
                    static_cast<const btBoxShape*>(convex)->getHalfExtentsWithMargin() -
                    btVector3(SWEEP_INSET, SWEEP_INSET, SWEEP_INSET);
                half.setMax(btVector3(1e-3f, 1e-3f, 1e-3f));
                inset.emplace(half); // its margin stays inside its thinnest side
                convex = &*inset;
            }
            const btTransform a = PartPose(*b, *c, from), z = PartPose(*b, *c, to);
            // Nothing solid near the path, nor where it ends: neither test below meets anything.
            btVector3 low, high, endLow, endHigh;
            SweptBox(*convex, a, z, low, high);
            convex->getAabb(z, endLow, endHigh);
            low.setMin(endLow);
            high.setMax(endHigh);
            if (!AnyInBox(*_world.getBroadphase(), low, high,
                          [&](const ObjectTag* tag) { return SolidFor(*c, tag); }))
                continue;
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

std::vector<CrossedTrigger> ContinuousSweep::CrossedTriggers() {
    std::vector<CrossedTrigger> crossed;
    for (BodyState* b : _armed) {
        if (!b->sweepArmed || !b->inWorld) continue;
        b->sweepArmed = false;
        const btTransform& to = b->rigid->getWorldTransform();
        if ((to.getOrigin() - b->sweepFrom.getOrigin()).length2() < 1e-8f &&
            to.getRotation() == b->sweepFrom.getRotation())
            continue;
        for (ColliderState* c : b->solids) {
            const btConvexShape& convex = ConvexOf(*c);
            const btTransform a = PartPose(*b, *c, b->sweepFrom), z = PartPose(*b, *c, to);
            btVector3 low, high;
            SweptBox(convex, a, z, low, high);
            if (!AnyInBox(*_world.getBroadphase(), low, high,
                          [&](const ObjectTag* tag) { return TriggerFor(*c, tag); }))
                continue;
            TriggerSweep sweep;
            sweep.part = c;
            _world.convexSweepTest(&convex, a, z, sweep, 0);
            for (ColliderState* t : sweep.met) crossed.push_back({c, t});
        }
    }
    _armed.clear();
    return crossed;
}
