#include "engine/physics/detail/ContinuousSweep.h"

#include "engine/physics/Rigidbody.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <optional>

namespace {
// A continuous body's boxes sweep for solids this much smaller on every side: it stops that
// far into what it met, so the next step finds the contact, and a box resting on the ground
// slides over the seam to the next tile instead of catching on its end.
constexpr float SWEEP_INSET = 0.04f;

// An empty box's low corner, and minus it its high one: the first box taken in replaces both.
const btVector3 EMPTY_LOW(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);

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

// The shape a part's solid sweep takes: a box a little smaller on every side (see SWEEP_INSET),
// built in `inset`; any other shape as it is.
const btConvexShape& SolidShape(const ColliderState& c, std::optional<btBoxShape>& inset) {
    const btConvexShape& convex = ConvexOf(c);
    if (convex.getShapeType() != BOX_SHAPE_PROXYTYPE) return convex;
    btVector3 half = static_cast<const btBoxShape&>(convex).getHalfExtentsWithMargin() -
                     btVector3(SWEEP_INSET, SWEEP_INSET, SWEEP_INSET);
    half.setMax(btVector3(1e-3f, 1e-3f, 1e-3f));
    inset.emplace(half); // its margin stays inside its thinnest side
    return *inset;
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

// Puts each continuous body back to where its first part met a solid shape in this step. The
// broadphase is asked once a body for everything near all of its parts' paths; each part then
// looks among those. A body not put back keeps its parts' paths for the trigger sweep.
void ContinuousSweep::StopAtSolids() {
    _paths.clear();
    _near.clear();
    _spans.assign(_armed.size(), {});
    for (size_t i = 0; i < _armed.size(); ++i) {
        BodyState* b = _armed[i];
        if (!b->sweepArmed || !b->inWorld) continue;
        const btTransform from = b->sweepFrom;
        const btTransform to = b->rigid->getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length2() < 1e-8f) continue;
        Span& span = _spans[i];
        span.paths = _paths.size();
        span.near = _near.size();
        btVector3 low = EMPTY_LOW, high = -EMPTY_LOW;
        for (ColliderState* c : b->solids) {
            std::optional<btBoxShape> inset;
            const btConvexShape& convex = SolidShape(*c, inset);
            PartPath& path = _paths.emplace_back();
            path.a = PartPose(*b, *c, from);
            path.z = PartPose(*b, *c, to);
            // The solid sweep's and overlap tests' box: the path and where it ends.
            btVector3 endLow, endHigh;
            SweptBox(convex, path.a, path.z, path.solidLow, path.solidHigh);
            convex.getAabb(path.z, endLow, endHigh);
            path.solidLow.setMin(endLow);
            path.solidHigh.setMax(endHigh);
            SweptBox(ConvexOf(*c), path.a, path.z, path.triggerLow, path.triggerHigh);
            low.setMin(path.solidLow);
            low.setMin(path.triggerLow);
            high.setMax(path.solidHigh);
            high.setMax(path.triggerHigh);
        }
        Gather(low, high);
        span.nearEnd = _near.size();

        btScalar first = 1;
        for (size_t k = 0; k < b->solids.size(); ++k) {
            ColliderState* c = b->solids[k];
            const PartPath& path = _paths[span.paths + k];
            // Nothing solid near the path, nor where it ends: neither test below meets anything.
            if (!AnyNear(span, path.solidLow, path.solidHigh,
                         [&](const ObjectTag* tag) { return SolidFor(*c, tag); }))
                continue;
            std::optional<btBoxShape> inset;
            const btConvexShape& convex = SolidShape(*c, inset);
            SolidSweep sweep(*c, path.a.getOrigin(), path.z.getOrigin());
            _world.convexSweepTest(&convex, path.a, path.z, sweep, 0);
            if (sweep.hasHit())
                first = std::min(first, sweep.m_closestHitFraction);
            else
                first = std::min(first, FirstOverlap(*c, convex, path.a, path.z));
        }
        if (first >= 1) {
            span.kept = true;
            continue;
        }
        btTransform stop(from.getRotation().slerp(to.getRotation(), first),
                         from.getOrigin().lerp(to.getOrigin(), first));
        b->rigid->setWorldTransform(stop);
        b->rigid->setInterpolationWorldTransform(stop);
        b->tag.boundsStale = true;
    }
}

std::vector<CrossedTrigger> ContinuousSweep::CrossedTriggers() {
    std::vector<CrossedTrigger> crossed;
    for (size_t i = 0; i < _armed.size(); ++i) {
        BodyState* b = _armed[i];
        if (!b->sweepArmed || !b->inWorld) continue;
        b->sweepArmed = false;
        const btTransform& to = b->rigid->getWorldTransform();
        if ((to.getOrigin() - b->sweepFrom.getOrigin()).length2() < 1e-8f &&
            to.getRotation() == b->sweepFrom.getRotation())
            continue;
        Span span = i < _spans.size() ? _spans[i] : Span{};
        if (!span.kept) {
            // Put back, or not looked at by the solid sweep: its paths as they are now.
            span.paths = _paths.size();
            btVector3 low = EMPTY_LOW, high = -EMPTY_LOW;
            for (ColliderState* c : b->solids) {
                PartPath& path = _paths.emplace_back();
                path.a = PartPose(*b, *c, b->sweepFrom);
                path.z = PartPose(*b, *c, to);
                SweptBox(ConvexOf(*c), path.a, path.z, path.triggerLow, path.triggerHigh);
                low.setMin(path.triggerLow);
                high.setMax(path.triggerHigh);
            }
            span.near = _near.size();
            Gather(low, high);
            span.nearEnd = _near.size();
        }
        for (size_t k = 0; k < b->solids.size(); ++k) {
            ColliderState* c = b->solids[k];
            const PartPath& path = _paths[span.paths + k];
            if (!AnyNear(span, path.triggerLow, path.triggerHigh,
                         [&](const ObjectTag* tag) { return TriggerFor(*c, tag); }))
                continue;
            TriggerSweep sweep;
            sweep.part = c;
            _world.convexSweepTest(&ConvexOf(*c), path.a, path.z, sweep, 0);
            for (ColliderState* t : sweep.met) crossed.push_back({c, t});
        }
    }
    _armed.clear();
    _spans.clear();
    return crossed;
}

void ContinuousSweep::Gather(const btVector3& low, const btVector3& high) {
    struct Collect final : btBroadphaseAabbCallback {
        std::vector<const btDbvtProxy*>* near;
        bool process(const btBroadphaseProxy* proxy) override {
            // The world's broadphase is a btDbvtBroadphase: its proxies carry their tree leaf.
            near->push_back(static_cast<const btDbvtProxy*>(proxy));
            return true;
        }
    } collect;
    collect.near = &_near;
    _world.getBroadphase()->aabbTest(low, high, collect);
}

// Whether, among the proxies gathered for the span's body, one that `wanted` takes is one the
// broadphase would give for the box: its tree leaf's box meets it, as in the tree's own test.
template <class Wanted>
bool ContinuousSweep::AnyNear(const Span& span, const btVector3& low, const btVector3& high,
                              const Wanted& wanted) const {
    const btDbvtVolume box = btDbvtVolume::FromMM(low, high);
    for (size_t i = span.near; i < span.nearEnd; ++i)
        if (Intersect(_near[i]->leaf->volume, box) && wanted(ProxyTag(_near[i]))) return true;
    return false;
}
