#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BodySync.h"
#include "engine/physics/detail/BoundsRefresh.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/ContinuousSweep.h"
#include "engine/physics/detail/PhysicsState.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace {
bool TagsMayTouch(const ObjectTag& a, const ObjectTag& b) {
    if (a.body && a.body == b.body) return false; // a body's own parts and triggers
    if (!(a.layerBits & b.collideBits) || !(b.layerBits & a.collideBits)) return false;
    // Trigger notices need a body on one side; solid contacts need a dynamic body.
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
}

// Runs for every overlap the broadphase finds, so it reads only the collision objects: their
// layer bits (user index and index 3, kept in step with the tags) and Bullet's own flags.
struct LayerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        auto layers = [](const btCollisionObject* o) { return uint32_t(o->getUserIndex()); };
        auto touches = [](const btCollisionObject* o) { return uint32_t(o->getUserIndex3()); };
        if (!(layers(a) & touches(b)) || !(layers(b) & touches(a))) return false;
        int fa = a->getCollisionFlags(), fb = b->getCollisionFlags();
        constexpr int TRIGGER = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        constexpr int STILL =
            btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
        if ((fa | fb) & TRIGGER) {
            const ObjectTag* ta = TagOf(a);
            const ObjectTag* tb = TagOf(b);
            return ta && tb && TagsMayTouch(*ta, *tb);
        }
        return !(fa & STILL) || !(fb & STILL);
    }
};

// Parts of one compound can sit on different layers: the broadphase only sees their union,
// so each pair of shapes is checked again here.
bool ShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const ColliderState*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderState*>(s1->getUserPointer());
    return !a || !b || Layers::Collide(a->layer, b->layer);
}
} // namespace

// Bullet's world and, on it, the three jobs of a step: the scene's bodies in step, the swept
// bodies stopped and the contacts told.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    StillPairDispatcher dispatcher{&config};
    OneStageBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    BoundsRefreshWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerFilter filter;
    BodySync sync{world, dispatcher};
    ContinuousSweep sweep{world};
    ContactTracker contacts;

    Impl() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Twice Bullet's default: with ten, a body pressed onto the ground by velocity changes
        // between steps (the weapon's own gravity) creeps forward by a hair every step for ever.
        world.getSolverInfo().m_numIterations = 20;
        // Friction along both directions of the contact plane at every speed: by default a slide
        // slower than about 0.3 mm/s has friction along one fixed direction only, so the other
        // way it goes on, slowed by drag alone, a new best distance at every step.
        world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        gCompoundChildShapePairCallback = &ShapesMayTouch;
        gCompoundCompoundChildShapePairCallback = &ShapesMayTouch;
    }
    ~Impl() {
        gCompoundChildShapePairCallback = nullptr;
        gCompoundCompoundChildShapePairCallback = nullptr;
    }
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Ensure(Engine& engine) {
    if (auto* w = engine.GetSystem<PhysicsWorld>()) return *w;
    return engine.AddSystem<PhysicsWorld>();
}

Vec3 PhysicsWorld::Gravity() const { return _impl->sync.Gravity(); }

void PhysicsWorld::SetGravity(Vec3 gravity) { _impl->sync.SetGravity(gravity); }

void PhysicsWorld::OriginShifting(Vec3) { _impl->sync.OriginShifting(); }

void PhysicsWorld::OriginShifted(Vec3 shift) { _impl->sync.OriginShifted(shift); }

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0)) return;
    Impl& m = *_impl;
    m.sync.Scan();
    m.sync.Flush();
    m.sync.PushPoses();
    m.sync.Flush();
    m.sync.ApplyPending(dt);
    m.sweep.Arm(m.sync.LiveBodies());
    m.world.stepSimulation(dt, 0);
    m.sweep.StopAtSolids();
    m.sync.WriteBack();
    const std::vector<CrossedTrigger> crossed = m.sweep.CrossedTriggers();
    std::vector<ContactTracker::Notice> notices = m.contacts.Gather(m.dispatcher, crossed);
    ContactTracker::Deliver(notices);
}

void PhysicsWorld::Register(Rigidbody& body) { _impl->sync.Register(body); }
void PhysicsWorld::Unregister(Rigidbody& body) { _impl->sync.Unregister(body); }
void PhysicsWorld::Register(Collider& collider) { _impl->sync.Register(collider); }
void PhysicsWorld::Unregister(Collider& collider) { _impl->sync.Unregister(collider); }
void PhysicsWorld::MarkTopologyDirty() { _impl->sync.MarkTopologyDirty(); }
void PhysicsWorld::MarkShapeDirty(Rigidbody* body) { _impl->sync.MarkShapeDirty(body); }
void PhysicsWorld::MarkColliderDirty(Collider& collider) {
    _impl->sync.MarkColliderDirty(collider);
}
void PhysicsWorld::Flush() { _impl->sync.Flush(); }
