#include "engine/physics/detail/BoundsRefresh.h"

#include "engine/physics/detail/PhysicsState.h"

#include <algorithm>
#include <cstring>

namespace {
// Bit for bit, padding included: a zero of either sign, or anything else, counts as changed
// unless it is the very value.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool AtRest(const btRigidBody& body) {
    const btVector3& v = body.getLinearVelocity();
    const btVector3& w = body.getAngularVelocity();
    return v.x() == 0 && v.y() == 0 && v.z() == 0 && w.x() == 0 && w.y() == 0 && w.z() == 0;
}
} // namespace

void OneStageBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The step moves the proxies of the stage after the current one to the fixed tree: with the
    // current stage held at 0, that stage (1) is always empty.
    m_stageCurrent = 0;
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    m_stageCurrent = 0;
}

void BoundsRefreshWorld::MarkStale(btCollisionObject& object) {
    static_cast<ObjectTag*>(object.getUserPointer())->boundsStale = true;
    _stale.push_back(&object);
}

void BoundsRefreshWorld::Forget(const btCollisionObject& object) {
    std::erase(_stale, &object);
    std::erase(_refreshed, &object);
}

void BoundsRefreshWorld::updateAabbs() {
    // The bodies, and the other objects marked since the last step: every other object keeps
    // its box and counts as not refreshed. The boxes are recomputed in the world's order.
    _due.clear();
    for (btCollisionObject* o : _refreshed)
        static_cast<ObjectTag*>(o->getUserPointer())->boundsRefreshed = false;
    _refreshed.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* o = m_nonStaticRigidBodies[i];
        auto* tag = static_cast<ObjectTag*>(o->getUserPointer());
        if (!tag) {
            _due.push_back(o);
            continue;
        }
        // A sleeping body's box takes one more refresh: the step it fell asleep in still
        // predicted its motion at its last speed.
        const bool moving = !o->isStaticOrKinematicObject() && o->isActive();
        tag->boundsRefreshed = moving || tag->boundsMoving || tag->boundsStale;
        if (tag->boundsRefreshed) _due.push_back(o);
    }
    for (btCollisionObject* o : _stale) {
        const int at = o->getWorldArrayIndex();
        if (at < 0 || at >= m_collisionObjects.size() || m_collisionObjects[at] != o) continue;
        auto* tag = static_cast<ObjectTag*>(o->getUserPointer());
        if (!tag->boundsStale) continue; // refreshed since it was marked
        tag->boundsRefreshed = true;
        _due.push_back(o);
        _refreshed.push_back(o);
    }
    _stale.clear();
    std::sort(_due.begin(), _due.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    _due.erase(std::unique(_due.begin(), _due.end()), _due.end()); // marked more than once
    for (btCollisionObject* o : _due) {
        updateSingleAabb(o);
        auto* tag = static_cast<ObjectTag*>(o->getUserPointer());
        if (!tag) continue;
        tag->boundsStale = false;
        tag->boundsMoving = !o->isStaticOrKinematicObject() && o->isActive();
    }
}

bool StillPairDispatcher::needsCollision(const btCollisionObject* body0,
                                         const btCollisionObject* body1) {
    // The still pair first: most pairs in a step are, and Bullet's test has no other effect.
    const ObjectTag* a = TagOf(body0);
    const ObjectTag* b = TagOf(body1);
    if (a && b && !a->boundsRefreshed && !b->boundsRefreshed) return false;
    return btCollisionDispatcher::needsCollision(body0, body1);
}

void BoundsRefreshWorld::predictUnconstraintMotion(btScalar timeStep) {
    // As Bullet's own, but a body at rest that still has the prediction made from its pose keeps
    // it: with zero velocities the step length drops out and damping scales zero.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        auto* tag = static_cast<ObjectTag*>(body->getUserPointer());
        StillPrediction* still = tag ? &tag->still : nullptr;
        if (still && still->valid && Same(still->from, body->getWorldTransform()) &&
            Same(still->to, body->getInterpolationWorldTransform()) &&
            Same(still->linear, body->getLinearVelocity()) &&
            Same(still->angular, body->getAngularVelocity()))
            continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        if (!still) continue;
        still->valid = AtRest(*body);
        if (!still->valid) continue;
        still->from = body->getWorldTransform();
        still->to = body->getInterpolationWorldTransform();
        still->linear = body->getLinearVelocity();
        still->angular = body->getAngularVelocity();
    }
}

void BoundsRefreshWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        m_nonStaticRigidBodies[i]->setHitFraction(1.f);
}
