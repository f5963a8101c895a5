#include "engine/physics/detail/BoundsRefresh.h"

#include "engine/physics/detail/PhysicsState.h"

void OneStageBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The step moves the proxies of the stage after the current one to the fixed tree: with the
    // current stage held at 0, that stage (1) is always empty.
    m_stageCurrent = 0;
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    m_stageCurrent = 0;
}

void BoundsRefreshWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        auto* tag = static_cast<ObjectTag*>(o->getUserPointer());
        if (!tag) {
            updateSingleAabb(o);
            continue;
        }
        // A sleeping body's box takes one more refresh: the step it fell asleep in still
        // predicted its motion at its last speed.
        const bool moving = !o->isStaticOrKinematicObject() && o->isActive();
        tag->boundsRefreshed = moving || tag->boundsMoving || tag->boundsStale;
        if (!tag->boundsRefreshed) continue;
        updateSingleAabb(o);
        tag->boundsStale = false;
        tag->boundsMoving = moving;
    }
}

bool StillPairDispatcher::needsCollision(const btCollisionObject* body0,
                                         const btCollisionObject* body1) {
    if (!btCollisionDispatcher::needsCollision(body0, body1)) return false;
    const ObjectTag* a = TagOf(body0);
    const ObjectTag* b = TagOf(body1);
    return !a || !b || a->boundsRefreshed || b->boundsRefreshed;
}
