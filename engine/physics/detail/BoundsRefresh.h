// Bullet's world and broadphase, refreshing only the bounds that can have changed. Bullet
// recomputes the box of every object at every step, static and sleeping ones too, or (when told
// not to) skips whatever is not awake, including static objects that were moved. Here a box is
// recomputed where Bullet moved the object (an awake body, and a body once more in the step
// after it fell asleep) or where the physics world wrote its pose or shape (`boundsStale` in
// its tag), in the world's order; every other object's box is the one it would be given again.
// A pair whose two boxes both stayed as they were skips the narrowphase. Private to
// engine/physics.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

// Keeps every proxy in the broadphase's moving tree, as when every box is refreshed at every
// step: the tree moves a proxy to its tree of fixed objects once its box has gone a whole step
// without a refresh, which would change the order in which pairs are found.
class OneStageBroadphase final : public btDbvtBroadphase {
public:
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
};

// Skips the narrowphase of a pair when neither side's box was recomputed in this step: both
// poses are the ones the pair's contacts were last found at, so running it again would find
// the same contacts (a sleeping prop's trigger on the ground, a sleeping body on its tile).
class StillPairDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

// Also skips the motion prediction of a body at rest whose pose and prediction stay as they
// were: it would write the very values it finds (a sleeping prop, every step); and Bullet's
// continuous contacts where no body asks for them.
class BoundsRefreshWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;

    // The object has its box recomputed at the next step: its pose or shape was written. Only
    // such objects are looked at besides the simulated bodies (kinematic ones included), so
    // every write to one must come here.
    void MarkStale(btCollisionObject& object);
    // The object leaves the world (and may be freed): it is no longer looked at.
    void Forget(const btCollisionObject& object);

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    // Bullet's own continuous contacts act only for a body with a motion threshold, which no
    // body here has (the physics world sweeps on its own): without one, the pass only resets
    // each body's hit fraction, and its predicted poses go unused.
    void createPredictiveContacts(btScalar timeStep) override;

private:
    std::vector<btCollisionObject*> _stale;     // marked since the last step
    std::vector<btCollisionObject*> _refreshed; // not bodies, refreshed in the last step
    std::vector<btCollisionObject*> _due;       // this step's, in the world's order
};
