#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace {
// A contact point this close (or closer) starts a touch; the pair then counts as touching for
// as long as Bullet keeps a point for it, so a resting contact does not flicker.
constexpr float TOUCH_DISTANCE = 0.01f;
// A continuous body's boxes sweep for solids this much smaller on every side: it stops that
// far into what it met, so the next step finds the contact, and a box resting on the ground
// slides over the seam to the next tile instead of catching on its end.
constexpr float SWEEP_INSET = 0.04f;

uint32_t LayerBit(int layer) { return layer >= 0 && layer < Layers::Count ? 1u << layer : 0u; }
uint32_t LayerRow(int layer) {
    uint32_t row = 0;
    for (int b = 0; b < Layers::Count; ++b)
        if (Layers::Collide(layer, b)) row |= 1u << b;
    return row;
}

const ObjectTag* TagOf(const btCollisionObject* o) {
    return static_cast<const ObjectTag*>(o->getUserPointer());
}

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

// Collider pairs by registration sequence (low, high): a flat open-addressing set, since it is
// rebuilt and probed for every contact of every step.
class PairSet {
public:
    using Key = std::pair<uint64_t, uint64_t>;
    void Clear(size_t expected) {
        size_t want = 16;
        while (want < expected * 2) want *= 2;
        if (_slots.size() != want)
            _slots.assign(want, Key{});
        else
            std::fill(_slots.begin(), _slots.end(), Key{});
        _count = 0;
    }
    size_t Size() const { return _count; }
    bool Contains(Key k) const {
        if (_slots.empty()) return false;
        for (size_t i = Hash(k);; i = (i + 1) & (_slots.size() - 1)) {
            if (_slots[i] == k) return true;
            if (_slots[i] == Key{}) return false;
        }
    }
    void Insert(Key k) {
        if ((_count + 1) * 2 > _slots.size()) Grow();
        for (size_t i = Hash(k);; i = (i + 1) & (_slots.size() - 1)) {
            if (_slots[i] == k) return;
            if (_slots[i] == Key{}) {
                _slots[i] = k;
                ++_count;
                return;
            }
        }
    }
    void Swap(PairSet& other) {
        _slots.swap(other._slots);
        std::swap(_count, other._count);
    }

private:
    size_t Hash(Key k) const {
        uint64_t h = (k.first * 0x9E3779B97F4A7C15ull) ^ (k.second + 0x632BE59BD9B4E019ull);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<size_t>(h) & (_slots.size() - 1);
    }
    void Grow() {
        std::vector<Key> old;
        old.swap(_slots);
        _slots.assign(old.empty() ? 16 : old.size() * 2, Key{});
        _count = 0;
        for (const Key& k : old)
            if (k != Key{}) Insert(k);
    }
    std::vector<Key> _slots; // sequences start at 1, so {0, 0} marks an empty slot
    size_t _count = 0;
};

// Parts of one compound can sit on different layers: the broadphase only sees their union,
// so each pair of shapes is checked again here.
bool ShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const ColliderState*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderState*>(s1->getUserPointer());
    return !a || !b || Layers::Collide(a->layer, b->layer);
}

btTransform Pose(Vec3 position, Quat rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// Sum of the transform versions from `t` up to (not including) `top`: moves on when any of the
// transforms between a compound part and its body is written.
uint32_t PathVersion(const Transform& t, const Transform& top) {
    uint32_t sum = 0;
    for (const Transform* p = &t; p && p != &top; p = p->Parent()) sum += p->Version();
    return sum;
}

bool IsLive(const Component& c) { return !c.IsDestroyed() && c.GetObject().ActiveInHierarchy(); }
} // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerFilter filter;
    Vec3 gravity{0, -9.81f, 0};

    std::vector<BodyState*> bodies;        // registration order
    std::vector<ColliderState*> colliders; // registration order
    uint64_t nextSequence = 0;

    // Work for the next Flush.
    std::vector<ColliderState*> toResolve;
    std::vector<ColliderState*> toRebuildShape;
    std::vector<ColliderState*> toPlace; // own collision object may need adding, moving, removing
    std::vector<BodyState*> toRebuildBody;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    bool orderDirty = true;
    std::vector<BodyState*> writeOrder; // dynamic bodies, parents before children

    // Collider pairs touching after the last step, and the ones found in this step.
    PairSet touching, now;
    // Across an origin shift: which transforms were in step with their bodies and colliders.
    std::vector<bool> seenBodies, seenColliders;

    Impl() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(gravity));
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

    static BodyState* StateOf(const Rigidbody& rb) { return rb._state.get(); }
    static ColliderState* StateOf(const Collider& c) { return c._state.get(); }

    BodyState* ResolveOwner(const Collider& c) const {
        for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
            for (auto& comp : t->GetObject().Components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->IsDestroyed())
                    if (BodyState* s = StateOf(*rb)) return s;
        return nullptr;
    }

    void QueueBody(BodyState* b) {
        if (b && !b->shapeDirty) {
            b->shapeDirty = true;
            toRebuildBody.push_back(b);
        } else if (b && std::find(toRebuildBody.begin(), toRebuildBody.end(), b) ==
                            toRebuildBody.end()) {
            toRebuildBody.push_back(b);
        }
    }
    // The collider's place changed (trigger flag, liveness, owner, layer).
    void Requeue(ColliderState* c) {
        if (c->owner) QueueBody(c->owner);
        toPlace.push_back(c);
    }

    bool Dirty() const {
        return !toResolve.empty() || !toRebuildShape.empty() || !toPlace.empty() ||
               !toRebuildBody.empty() || orderDirty;
    }

    // ---- shapes ---------------------------------------------------------------------------

    static float Volume(const ColliderState& c) {
        Vec3 he = c.collider->LocalHalfExtents(c.shapeScale);
        switch (c.collider->ShapeKind()) {
        case Collider::Kind::Box: return 8 * he.x * he.y * he.z;
        case Collider::Kind::Sphere: return 4.0f / 3.0f * PI * he.x * he.x * he.x;
        case Collider::Kind::Capsule: {
            float r = std::min({he.x, he.y, he.z});
            float h = std::max({he.x, he.y, he.z});
            return PI * r * r * 2 * (h - r) + 4.0f / 3.0f * PI * r * r * r;
        }
        }
        return 0;
    }

    void BuildShape(ColliderState& c) {
        Collider& col = *c.collider;
        c.shapeScale = col.GetTransform().LossyScale();
        Vec3 he = col.LocalHalfExtents(c.shapeScale);
        std::unique_ptr<btCollisionShape> shape;
        switch (col.ShapeKind()) {
        case Collider::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(he));
            // Bullet rounds box corners by its margin; keep it below a fifth of a thin side.
            float smallest = std::min({he.x, he.y, he.z});
            if (smallest < 0.2f) box->setMargin(std::max(smallest * 0.2f, 1e-4f));
            shape = std::move(box);
            break;
        }
        case Collider::Kind::Sphere: shape = std::make_unique<btSphereShape>(he.x); break;
        case Collider::Kind::Capsule: {
            int axis = static_cast<const CapsuleCollider&>(col).Direction();
            float half = axis == 0 ? he.x : axis == 1 ? he.y : he.z;
            float r = axis == 0 ? he.y : he.x;
            float cylinder = std::max(2 * (half - r), 0.0f);
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1)
                shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        }
        shape->setUserPointer(&c);
        if (c.shape) retiredShapes.push_back(std::move(c.shape));
        c.shape = std::move(shape);
        c.shapeDirty = false;
        if (c.object) {
            bool in = c.objectInWorld;
            if (in) RemoveObject(c);
            c.object->setCollisionShape(c.shape.get());
            if (in) AddObject(c);
        }
    }

    // ---- bodies ---------------------------------------------------------------------------

    void ApplyGravity(BodyState& b) {
        const RigidbodyDef& d = b.body->_def;
        b.rigid->setGravity(d.useGravity && !d.isKinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    void RebuildBody(BodyState& b) {
        b.shapeDirty = false;
        Rigidbody& rb = *b.body;
        const RigidbodyDef& def = rb._def;
        Transform& t = rb.GetTransform();
        Vec3 position = t.Position();
        Quat rotation = t.Rotation();
        Quat inverse = rotation.Inverse();
        b.shapeScale = t.LossyScale();
        bool wasIn = b.inWorld;
        if (wasIn) {
            world.removeRigidBody(b.rigid.get());
            b.inWorld = false;
        }

        struct Part {
            ColliderState* c;
            Vec3 position;
            Quat rotation;
            float volume;
        };
        std::vector<Part> parts;
        b.solids.clear();
        b.tag.layerBits = b.tag.collideBits = 0;
        for (ColliderState* c : b.colliders) {
            c->childIndex = -1;
            if (!c->live || c->trigger) continue;
            if (!c->shape || c->shapeDirty) BuildShape(*c);
            const Transform& ct = c->collider->GetTransform();
            Vec3 origin = ct.TransformPoint(c->collider->Center());
            parts.push_back({c, inverse * (origin - position),
                             (inverse * ct.Rotation()).Normalized(), Volume(*c)});
            c->pathVersion = PathVersion(ct, t);
            b.tag.layerBits |= LayerBit(c->layer);
            b.tag.collideBits |= LayerRow(c->layer);
        }

        // Centre of mass: the solid parts' centres weighted by volume (uniform density).
        Vec3 com;
        float total = 0;
        for (const Part& p : parts) total += p.volume;
        for (const Part& p : parts)
            com += p.position * (total > 0 ? p.volume / total : 1.0f / parts.size());

        std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
        btCollisionShape* shape = nullptr;
        bool single = parts.size() == 1 && &parts[0].c->collider->GetTransform() == &t;
        if (parts.empty()) {
            if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
            shape = b.empty.get();
            com = {};
        } else if (single) {
            shape = parts[0].c->shape.get();
            com = parts[0].position;
            parts[0].c->childIndex = 0;
            b.solids.push_back(parts[0].c);
        } else {
            b.compound = std::make_unique<btCompoundShape>(parts.size() > 8);
            for (const Part& p : parts) {
                p.c->childIndex = b.compound->getNumChildShapes();
                b.compound->addChildShape(Pose(p.position - com, p.rotation), p.c->shape.get());
                b.solids.push_back(p.c);
            }
            shape = b.compound.get();
        }
        b.centerOfMass = com;
        b.rigid->setCollisionShape(shape);
        b.rigid->setUserIndex2(single ? QuickSequence(parts[0].c) : -1);
        b.rigid->setUserIndex(static_cast<int>(b.tag.layerBits));
        b.rigid->setUserIndex3(static_cast<int>(b.tag.collideBits));

        btVector3 inertia(0, 0, 0);
        if (def.isKinematic) {
            b.rigid->setMassProps(0, inertia);
            b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
            b.rigid->setMotionState(b.motion.get());
            b.rigid->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            if (parts.empty())
                inertia = btVector3(1, 1, 1) * (def.mass / 6); // a unit cube's
            else
                shape->calculateLocalInertia(def.mass, inertia);
            b.rigid->setMassProps(def.mass, inertia);
            b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() &
                                       ~btCollisionObject::CF_KINEMATIC_OBJECT);
            b.rigid->setMotionState(nullptr);
            if (b.rigid->getActivationState() == DISABLE_DEACTIVATION)
                b.rigid->forceActivationState(ACTIVE_TAG);
        }
        b.tag.dynamic = !def.isKinematic;
        btTransform pose = Pose(position + rotation * com, rotation);
        b.rigid->setWorldTransform(pose);
        b.rigid->setInterpolationWorldTransform(pose);
        b.rigid->updateInertiaTensor(); // the world inertia follows the pose just set
        b.motion->pose = pose;
        b.seenVersion = t.Version();
        b.lastPosition = position;
        b.lastRotation = rotation;
        ApplyGravity(b);
        if (b.live) {
            world.addRigidBody(b.rigid.get());
            b.inWorld = true;
            ApplyGravity(b); // adding may reset it
            b.rigid->activate(true);
        }
        // The triggers that follow this body take its new state.
        for (ColliderState* c : b.colliders)
            if (c->trigger) toPlace.push_back(c);
        (void)wasIn;
        (void)oldCompound; // freed here, after Bullet let go of it
    }

    void SetBodyMembership(BodyState& b) {
        if (b.live == b.inWorld) return;
        if (b.live) {
            QueueBody(&b); // picks up the pose and shape it has now
        } else {
            world.removeRigidBody(b.rigid.get());
            b.inWorld = false;
        }
    }

    // ---- own collision objects (static colliders, triggers) --------------------------------

    void AddObject(ColliderState& c) {
        world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        c.objectInWorld = true;
    }
    void RemoveObject(ColliderState& c) {
        world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
    }

    btTransform ColliderPose(const Collider& col) const {
        const Transform& t = col.GetTransform();
        return Pose(t.TransformPoint(col.Center()), t.Rotation());
    }

    void Place(ColliderState& c) {
        bool want = c.live && (!c.owner || c.trigger);
        if (!want) {
            if (c.objectInWorld) RemoveObject(c);
            return;
        }
        if (!c.shape || c.shapeDirty) BuildShape(c);
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setCollisionShape(c.shape.get());
            c.object->setUserPointer(&c.tag);
            c.object->setUserIndex2(QuickSequence(&c));
        }
        c.tag = {};
        c.tag.collider = &c;
        c.tag.body = c.trigger ? c.owner : nullptr;
        c.tag.trigger = c.trigger;
        c.tag.dynamic = c.owner && !c.owner->body->_def.isKinematic;
        c.tag.layerBits = LayerBit(c.layer);
        c.tag.collideBits = LayerRow(c.layer);
        c.object->setUserIndex(static_cast<int>(c.tag.layerBits));
        c.object->setUserIndex3(static_cast<int>(c.tag.collideBits));
        int flags = c.object->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger that follows a body moves every step; one on its own stays put.
        flags |= c.tag.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                            : btCollisionObject::CF_STATIC_OBJECT;
        c.object->setCollisionFlags(flags);
        c.object->forceActivationState(c.tag.body ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        btTransform pose = ColliderPose(*c.collider);
        c.object->setWorldTransform(pose);
        c.object->setInterpolationWorldTransform(pose);
        const Transform& t = c.collider->GetTransform();
        c.seenVersion = t.Version();
        c.lastPosition = t.Position();
        c.lastRotation = t.Rotation();
        // Re-adding drops the old pairs, so the filter sees the new flags and layer.
        if (c.objectInWorld) RemoveObject(c);
        AddObject(c);
    }

    // ---- the bookkeeping between steps ----------------------------------------------------

    void Flush() {
        while (Dirty()) {
            std::vector<ColliderState*> resolve;
            resolve.swap(toResolve);
            for (ColliderState* c : resolve) {
                BodyState* owner = ResolveOwner(*c->collider);
                if (owner == c->owner) continue;
                if (c->owner) {
                    std::erase(c->owner->colliders, c);
                    QueueBody(c->owner);
                }
                c->owner = owner;
                if (owner) {
                    auto at = std::lower_bound(owner->colliders.begin(), owner->colliders.end(), c,
                                               [](ColliderState* a, ColliderState* b) {
                                                   return a->sequence < b->sequence;
                                               });
                    owner->colliders.insert(at, c);
                    QueueBody(owner);
                }
                toPlace.push_back(c);
            }
            std::vector<ColliderState*> shapes;
            shapes.swap(toRebuildShape);
            for (ColliderState* c : shapes) {
                if (!c->shapeDirty) continue;
                BuildShape(*c);
                Requeue(c);
            }
            std::vector<BodyState*> rebuild;
            rebuild.swap(toRebuildBody);
            for (BodyState* b : rebuild)
                if (b->shapeDirty) RebuildBody(*b);
            std::vector<ColliderState*> place;
            place.swap(toPlace);
            std::sort(place.begin(), place.end(),
                      [](ColliderState* a, ColliderState* b) { return a->sequence < b->sequence; });
            place.erase(std::unique(place.begin(), place.end()), place.end());
            for (ColliderState* c : place) Place(*c);
            if (orderDirty) RebuildWriteOrder();
        }
        retiredShapes.clear();
    }

    void RebuildWriteOrder() {
        orderDirty = false;
        for (BodyState* b : bodies) {
            b->depth = 0;
            const Transform* t = b->body->GetTransform().Parent();
            for (; t; t = t->Parent())
                for (auto& comp : t->GetObject().Components())
                    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && StateOf(*rb)) {
                        ++b->depth;
                        break;
                    }
        }
        writeOrder = bodies;
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](BodyState* a, BodyState* b) { return a->depth < b->depth; });
    }

    // Notices what the scene changed since the last step: liveness, trigger flags, layers,
    // parents.
    void Scan() {
        for (ColliderState* c : colliders) {
            const Collider& col = *c->collider;
            bool live = IsLive(col);
            int layer = col.GetObject().Layer();
            if (const Transform* parent = col.GetTransform().Parent(); parent != c->lastParent) {
                c->lastParent = parent; // it may sit under another body now
                toResolve.push_back(c);
            }
            if (live != c->live || col._isTrigger != c->trigger || layer != c->layer) {
                c->live = live;
                c->trigger = col._isTrigger;
                c->layer = layer;
                Requeue(c);
            }
        }
        for (BodyState* b : bodies) {
            const Rigidbody& rb = *b->body;
            bool live = IsLive(rb);
            if (live != b->live) {
                b->live = live;
                if (rb.IsDestroyed()) {
                    // Its colliders go to the next body up, or become static.
                    for (ColliderState* c : b->colliders) toResolve.push_back(c);
                    orderDirty = true;
                }
                SetBodyMembership(*b);
            }
            const Transform* parent = rb.GetTransform().Parent();
            if (parent != b->lastParent) {
                b->lastParent = parent;
                orderDirty = true;
            }
        }
    }

    // Transforms to bodies: kinematic bodies always follow; a dynamic body takes a pose written
    // to its transform (or to a parent's) since the last step.
    void PushPoses() {
        for (BodyState* b : bodies) {
            if (!b->inWorld) continue;
            Transform& t = b->body->GetTransform();
            bool kinematic = b->body->_def.isKinematic;
            bool written = t.Version() != b->seenVersion;
            Vec3 position;
            Quat rotation;
            if (kinematic || written || t.Parent()) {
                position = t.Position();
                rotation = t.Rotation();
                if (!kinematic && !written &&
                    (position == b->lastPosition && rotation == b->lastRotation))
                    continue;
                if (written) {
                    b->seenVersion = t.Version();
                    if (t.LossyScale() != b->shapeScale) QueueBody(b);
                }
            } else {
                continue;
            }
            b->lastPosition = position;
            b->lastRotation = rotation;
            btTransform pose = Pose(position + rotation * b->centerOfMass, rotation);
            if (kinematic) {
                b->motion->pose = pose;
            } else {
                b->rigid->setWorldTransform(pose);
                b->rigid->setInterpolationWorldTransform(pose);
                b->rigid->activate(true);
            }
        }
        // Parts moved against their compound body: rebuild its shape.
        for (BodyState* b : bodies) {
            if (!b->compound) continue;
            const Transform& t = b->body->GetTransform();
            for (ColliderState* c : b->solids)
                if (PathVersion(c->collider->GetTransform(), t) != c->pathVersion) {
                    QueueBody(b);
                    break;
                }
        }
        for (ColliderState* c : colliders) {
            if (!c->objectInWorld) continue;
            const Transform& t = c->collider->GetTransform();
            bool written = t.Version() != c->seenVersion;
            if (written && t.LossyScale() != c->shapeScale) {
                c->shapeDirty = true;
                toRebuildShape.push_back(c);
            }
            if (!c->tag.body && !written && !t.Parent()) continue;
            Vec3 position = t.Position();
            Quat rotation = t.Rotation();
            if (!written && position == c->lastPosition && rotation == c->lastRotation) continue;
            c->seenVersion = t.Version();
            c->lastPosition = position;
            c->lastRotation = rotation;
            btTransform pose = ColliderPose(*c->collider);
            c->object->setWorldTransform(pose);
            c->object->setInterpolationWorldTransform(pose);
        }
    }

    // Whether one of the body's contacts takes the velocity change `push` whole: it presses the
    // body into the surface, within the contact's friction cone.
    bool HeldByContacts(const BodyState& b, Vec3 push) {
        const btVector3 v = ToBt(push);
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const bool first = m->getBody0() == b.rigid.get();
            if (!first && m->getBody1() != b.rigid.get()) continue;
            if (!(first ? m->getBody1() : m->getBody0())->hasContactResponse())
                continue; // a trigger
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (p.getDistance() > TOUCH_DISTANCE) continue;
                // Bullet's normal points from body1 to body0.
                const btVector3 n = first ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
                const btScalar into = -v.dot(n);
                if (into > 0 && (v + n * into).length() <= p.m_combinedFriction * into) return true;
            }
        }
        return false;
    }

    static void ClampSpin(BodyState& b) {
        float max = b.body->_def.maxAngularVelocity;
        btVector3 w = b.rigid->getAngularVelocity();
        btScalar len2 = w.length2();
        if (len2 > max * max) b.rigid->setAngularVelocity(w * (max / std::sqrt(len2)));
    }

    // Force and acceleration requests, drag and the spin limit, before Bullet integrates.
    void ApplyPending(float dt) {
        for (BodyState* b : bodies) {
            if (!b->inWorld || b->body->_def.isKinematic) {
                b->pushedVelocity = b->deferredVelocity = {}; // nothing to act on
                continue;
            }
            const RigidbodyDef& d = b->body->_def;
            btRigidBody& r = *b->rigid;
            const Vec3 spread = (b->pendingForce / d.mass + b->pendingAcceleration) * dt;
            const Vec3 push = b->pushedVelocity + spread;
            const bool spun = b->pendingTorque != Vec3{} || b->pendingAngularAcceleration != Vec3{};
            // As under the world's gravity, a push that what the body rests on holds lets it fall
            // asleep, and a sleeping one stays still; any other push wakes it.
            if (spun || (push != Vec3{} && !HeldByContacts(*b, push))) r.activate(true);
            if (r.isActive()) {
                r.setLinearVelocity(r.getLinearVelocity() + ToBt(spread + b->deferredVelocity));
                r.setAngularVelocity(r.getAngularVelocity() +
                                     (r.getInvInertiaTensorWorld() * ToBt(b->pendingTorque) +
                                      ToBt(b->pendingAngularAcceleration)) *
                                         dt);
            }
            b->pendingForce = b->pendingAcceleration = {};
            b->pendingTorque = b->pendingAngularAcceleration = {};
            b->pushedVelocity = b->deferredVelocity = {};
            if (d.fallDrag) {
                btVector3 v = r.getLinearVelocity();
                const float along = 1 + dt * d.drag;
                const float down = v.y() < 0 ? 1 + dt * std::max(*d.fallDrag, 0.0f) : along;
                r.setLinearVelocity({v.x() / along, v.y() / down, v.z() / along});
            } else if (d.drag > 0) {
                r.setLinearVelocity(r.getLinearVelocity() / (1 + dt * d.drag));
            }
            if (d.angularDrag > 0)
                r.setAngularVelocity(r.getAngularVelocity() / (1 + dt * d.angularDrag));
            ClampSpin(*b);
        }
    }

    // Bodies to transforms, parents before children so that a child's world pose holds.
    void WriteBack() {
        for (BodyState* b : writeOrder) {
            if (!b->inWorld || b->body->_def.isKinematic) continue;
            ClampSpin(*b);
            if (!b->rigid->isActive()) continue;
            const btTransform& w = b->rigid->getWorldTransform();
            Quat rotation = FromBt(w.getRotation());
            Vec3 position = FromBt(w.getOrigin()) - rotation * b->centerOfMass;
            Transform& t = b->body->GetTransform();
            t.SetPositionAndRotation(position, rotation);
            b->seenVersion = t.Version();
            if (t.Parent()) {
                b->lastPosition = t.Position();
                b->lastRotation = t.Rotation();
            } else {
                b->lastPosition = t.LocalPosition();
                b->lastRotation = t.LocalRotation();
            }
        }
    }

    // ---- contacts -------------------------------------------------------------------------

    static ColliderState* ColliderAt(const ObjectTag& tag, int index) {
        if (tag.collider) return tag.collider;
        if (!tag.body || tag.body->solids.empty()) return nullptr;
        if (!tag.body->compound) return tag.body->solids.front();
        return index >= 0 && index < static_cast<int>(tag.body->solids.size())
                   ? tag.body->solids[index]
                   : nullptr;
    }

    struct Touch {
        uint64_t low, high;
        int manifold;
        ColliderState* a; // body0's collider
        ColliderState* b;
    };

    struct Notice {
        bool trigger;
        Collider* a;
        Collider* b;
        Collision forA; // what a's side hears: the record of b
        Collision forB;
    };

    Collision RecordOf(ColliderState& other) const {
        Collision r;
        r.collider = other.collider;
        r.rigidbody = other.owner ? other.owner->body : nullptr;
        r.object = r.rigidbody ? &r.rigidbody->GetObject() : &other.collider->GetObject();
        return r;
    }

    // A collision object holding one collider keeps that collider's sequence in its user
    // index, so that the pairs already touching are told apart without leaving Bullet's data.
    static int QuickSequence(const ColliderState* c) {
        return c && c->sequence <= static_cast<uint64_t>(INT32_MAX) ? static_cast<int>(c->sequence)
                                                                    : -1;
    }

    // ---- continuous bodies ----------------------------------------------------------------
    //
    // A fast body can cross a prop or the ground within one step. Bullet's own continuous test
    // takes single convex shapes only and skips triggers, so each solid part of a continuous
    // body is swept here from its pose before the step to its pose after it: the body is put
    // back where its first part would have met a solid shape (the contact and the response
    // follow in the next step, as for any touch), and the triggers its parts met on the way
    // enter as if they had overlapped.

    void ArmSweeps() {
        for (BodyState* b : bodies) {
            b->sweepArmed = b->inWorld && b->body->_def.continuous && !b->body->_def.isKinematic &&
                            !b->solids.empty();
            if (b->sweepArmed) b->sweepFrom = b->rigid->getWorldTransform();
        }
    }

    // Collects every trigger a part's shape meets on its way, not just the nearest.
    struct TriggerSweep final : btCollisionWorld::ConvexResultCallback {
        const ColliderState* part = nullptr;
        std::vector<ColliderState*> met;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const ObjectTag* tag =
                TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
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
            : ClosestConvexResultCallback(from, to), _part(&part), _from(from), _motion(to - from) {
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const ObjectTag* tag =
                TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!tag || tag->trigger || (tag->body && tag->body == _part->owner)) return false;
            return (LayerBit(_part->layer) & tag->collideBits) &&
                   (tag->layerBits & LayerRow(_part->layer));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                 bool normalInWorld) override {
            const btVector3 normal =
                normalInWorld ? result.m_hitNormalLocal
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
            const ObjectTag* tag =
                TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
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
    bool Overlaps(const ColliderState& part, const btConvexShape& shape, const btTransform& pose) {
        btCollisionObject probe;
        probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
        probe.setWorldTransform(pose);
        SolidOverlap check;
        check.part = &part;
        world.contactTest(&probe, check);
        return check.met;
    }
    // The cast gives up without a hit when its normal comes out the wrong way round (see
    // SolidSweep), so a part that ends the step inside a solid it was clear of at the start is
    // put back by halving the step to where it was still clear.
    btScalar FirstOverlap(const ColliderState& part, const btConvexShape& shape,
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

    static btTransform PartPose(const BodyState& b, const ColliderState& c, const btTransform& at) {
        return b.compound ? at * b.compound->getChildTransform(c.childIndex) : at;
    }

    // Puts each continuous body back to where its first part met a solid shape in this step.
    void StopAtSolids() {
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
                world.convexSweepTest(convex, a, z, sweep, 0);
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
        }
    }

    // Trigger pairs a continuous body's parts crossed in this step that no overlap found.
    void SweepTriggers(std::vector<Touch>& touches) {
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
                world.convexSweepTest(convex, PartPose(*b, *c, b->sweepFrom), PartPose(*b, *c, to),
                                      sweep, 0);
                for (ColliderState* t : sweep.met) {
                    std::pair key{std::min(c->sequence, t->sequence),
                                  std::max(c->sequence, t->sequence)};
                    if (touching.Contains(key) || now.Contains(key)) continue;
                    touches.push_back({key.first, key.second, INT32_MAX, c, t});
                    now.Insert(key);
                }
            }
        }
    }

    std::vector<Notice> GatherContacts() {
        std::vector<Touch> touches; // pairs that start touching in this step
        now.Clear(touching.Size() + 16);
        int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            ColliderState* a = nullptr;
            ColliderState* b = nullptr;
            const ObjectTag* ta = nullptr;
            const ObjectTag* tb = nullptr;
            auto resolve = [&] {
                ta = TagOf(m->getBody0());
                tb = TagOf(m->getBody1());
                if (!ta || !tb) return false;
                const btManifoldPoint& p = m->getContactPoint(0);
                a = ColliderAt(*ta, p.m_index0);
                b = ColliderAt(*tb, p.m_index1);
                return a && b && a != b;
            };
            int qa = m->getBody0()->getUserIndex2(), qb = m->getBody1()->getUserIndex2();
            uint64_t sa, sb;
            if (qa >= 0 && qb >= 0) {
                sa = static_cast<uint64_t>(qa);
                sb = static_cast<uint64_t>(qb);
            } else {
                if (!resolve()) continue;
                sa = a->sequence;
                sb = b->sequence;
            }
            std::pair key{std::min(sa, sb), std::max(sa, sb)};
            if (!touching.Contains(key)) {
                if (!a && !resolve()) continue;
                float enter = (ta->trigger || tb->trigger) ? 0.0f : TOUCH_DISTANCE;
                bool close = false;
                for (int k = 0; k < points && !close; ++k)
                    close = m->getContactPoint(k).getDistance() <= enter;
                if (!close) continue;
                touches.push_back({key.first, key.second, i, a, b});
            }
            now.Insert(key);
        }
        SweepTriggers(touches);
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
            return std::tie(x.low, x.high, x.manifold) < std::tie(y.low, y.high, y.manifold);
        });

        std::vector<Notice> notices;
        for (size_t i = 0; i < touches.size();) {
            size_t end = i;
            while (end < touches.size() && touches[end].low == touches[i].low &&
                   touches[end].high == touches[i].high)
                ++end;
            std::pair key{touches[i].low, touches[i].high};
            {
                // `first` is the lower sequence, so notices go out in a fixed order.
                ColliderState* first =
                    touches[i].a->sequence == key.first ? touches[i].a : touches[i].b;
                ColliderState* second = first == touches[i].a ? touches[i].b : touches[i].a;
                Notice n{first->trigger || second->trigger, first->collider, second->collider,
                         RecordOf(*second), RecordOf(*first)};
                if (!n.trigger) {
                    Vec3 va = first->owner ? first->owner->body->Velocity() : Vec3{};
                    Vec3 vb = second->owner ? second->owner->body->Velocity() : Vec3{};
                    n.forA.relativeVelocity = vb - va;
                    n.forB.relativeVelocity = va - vb;
                    for (size_t k = i; k < end; ++k) {
                        btPersistentManifold* m =
                            dispatcher.getManifoldByIndexInternal(touches[k].manifold);
                        bool firstIsBody0 = touches[k].a == first;
                        for (int j = 0; j < m->getNumContacts(); ++j) {
                            const btManifoldPoint& p = m->getContactPoint(j);
                            Vec3 mid =
                                FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                            // Bullet's normal points from body1 to body0.
                            Vec3 toBody0 = FromBt(p.m_normalWorldOnB);
                            Vec3 toFirst = firstIsBody0 ? toBody0 : -toBody0;
                            float d = p.getDistance();
                            n.forA.contacts.push_back(
                                {mid, toFirst, d, first->collider, second->collider});
                            n.forB.contacts.push_back(
                                {mid, -toFirst, d, second->collider, first->collider});
                        }
                    }
                }
                notices.push_back(std::move(n));
            }
            i = end;
        }
        touching.Swap(now);
        return notices;
    }

    // The components on the collider's object, then on its body's object when that differs.
    static void ForEachListener(Collider& collider, const std::function<void(Component&)>& call) {
        SceneObject* objects[2] = {&collider.GetObject(), nullptr};
        if (Rigidbody* rb = collider.AttachedRigidbody(); rb && &rb->GetObject() != objects[0])
            objects[1] = &rb->GetObject();
        for (SceneObject* o : objects) {
            if (!o) continue;
            // Listeners added by a notice wait for the next one.
            size_t n = o->Components().size();
            for (size_t i = 0; i < n; ++i) {
                Component& c = *o->Components()[i];
                if (c.IsDestroyed() || !o->ActiveInHierarchy()) continue;
                call(c);
            }
        }
    }

    void Deliver(std::vector<Notice>& notices) {
        for (Notice& n : notices) {
            if (n.trigger) {
                ForEachListener(*n.a, [&](Component& c) { ComponentSteps::TriggerEnter(c, *n.b); });
                ForEachListener(*n.b, [&](Component& c) { ComponentSteps::TriggerEnter(c, *n.a); });
            } else {
                ForEachListener(*n.a,
                                [&](Component& c) { ComponentSteps::CollisionEnter(c, n.forA); });
                ForEachListener(*n.b,
                                [&](Component& c) { ComponentSteps::CollisionEnter(c, n.forB); });
            }
        }
    }
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Components unregister when they are destroyed; whatever is left goes with the world.
    Impl& m = *_impl;
    for (BodyState* b : m.bodies)
        if (b->inWorld) m.world.removeRigidBody(b->rigid.get());
    for (ColliderState* c : m.colliders)
        if (c->objectInWorld) m.world.removeCollisionObject(c->object.get());
}

PhysicsWorld& PhysicsWorld::Ensure(Engine& engine) {
    if (auto* w = engine.GetSystem<PhysicsWorld>()) return *w;
    return engine.AddSystem<PhysicsWorld>();
}

Vec3 PhysicsWorld::Gravity() const { return _impl->gravity; }

void PhysicsWorld::SetGravity(Vec3 gravity) {
    _impl->gravity = gravity;
    _impl->world.setGravity(ToBt(gravity));
    for (BodyState* b : _impl->bodies) _impl->ApplyGravity(*b);
}

void PhysicsWorld::OriginShifting(Vec3) {
    // What the physics has already seen of each transform; a pose written since the last step
    // is still pushed at the next one, from where the scene moved it.
    Impl& m = *_impl;
    m.seenBodies.clear();
    m.seenColliders.clear();
    for (BodyState* b : m.bodies) {
        const Transform& t = b->body->GetTransform();
        m.seenBodies.push_back(t.Version() == b->seenVersion &&
                               (!t.Parent() || t.Position() == b->lastPosition));
    }
    for (ColliderState* c : m.colliders) {
        const Transform& t = c->collider->GetTransform();
        m.seenColliders.push_back(t.Version() == c->seenVersion && t.Position() == c->lastPosition);
    }
}

void PhysicsWorld::OriginShifted(Vec3 shift) {
    Impl& m = *_impl;
    const btVector3 by = ToBt(shift);
    auto moved = [&](btTransform pose) {
        pose.getOrigin() += by;
        return pose;
    };
    // Poses move; velocities, sleep and the contacts Bullet keeps (in local points) stay.
    for (size_t i = 0; i < m.bodies.size(); ++i) {
        BodyState* b = m.bodies[i];
        b->rigid->setWorldTransform(moved(b->rigid->getWorldTransform()));
        b->rigid->setInterpolationWorldTransform(moved(b->rigid->getInterpolationWorldTransform()));
        b->motion->pose = moved(b->motion->pose);
        if (i >= m.seenBodies.size() || !m.seenBodies[i]) continue;
        const Transform& t = b->body->GetTransform();
        b->seenVersion = t.Version();
        b->lastPosition = t.Parent() ? t.Position() : t.LocalPosition();
    }
    for (size_t i = 0; i < m.colliders.size(); ++i) {
        ColliderState* c = m.colliders[i];
        if (c->object) {
            c->object->setWorldTransform(moved(c->object->getWorldTransform()));
            c->object->setInterpolationWorldTransform(
                moved(c->object->getInterpolationWorldTransform()));
        }
        if (i >= m.seenColliders.size() || !m.seenColliders[i]) continue;
        const Transform& t = c->collider->GetTransform();
        c->seenVersion = t.Version();
        c->lastPosition = t.Position();
    }
    m.seenBodies.clear();
    m.seenColliders.clear();
    btCollisionObjectArray& objects = m.world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) m.world.updateSingleAabb(objects[i]);
}

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0)) return;
    Impl& m = *_impl;
    m.Scan();
    m.Flush();
    m.PushPoses();
    m.Flush();
    m.ApplyPending(dt);
    m.ArmSweeps();
    m.world.stepSimulation(dt, 0);
    m.StopAtSolids();
    m.WriteBack();
    std::vector<Impl::Notice> notices = m.GatherContacts();
    m.Deliver(notices);
}

void PhysicsWorld::Register(Rigidbody& body) {
    Impl& m = *_impl;
    auto state = std::make_unique<BodyState>();
    BodyState& b = *state;
    b.body = &body;
    b.sequence = ++m.nextSequence;
    b.motion = std::make_unique<KinematicMotion>();
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(body._def.mass, nullptr, b.empty.get());
    info.m_friction = 0.6f;
    info.m_restitution = 0;
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(&b.tag);
    b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rigid->setLinearVelocity(ToBt(body._def.velocity));
    b.rigid->setAngularVelocity(ToBt(body._def.angularVelocity));
    b.tag.body = &b;
    b.live = IsLive(body);
    b.lastParent = body.GetTransform().Parent();
    body._state = std::move(state);
    m.bodies.push_back(&b);
    m.orderDirty = true;
    m.QueueBody(&b);
    // Colliders on this object and below may belong to it now.
    for (Collider* c : body.GetObject().GetComponentsInChildren<Collider>(true))
        if (ColliderState* cs = Impl::StateOf(*c)) m.toResolve.push_back(cs);
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    Impl& m = *_impl;
    BodyState* b = body._state.get();
    if (!b) return;
    if (b->inWorld) m.world.removeRigidBody(b->rigid.get());
    b->inWorld = false;
    for (ColliderState* c : b->colliders) {
        c->owner = nullptr;
        m.toResolve.push_back(c);
        m.toPlace.push_back(c);
    }
    std::erase(m.bodies, b);
    std::erase(m.toRebuildBody, b);
    // Dropping a body keeps the others' parents-first order, so the order needs no rebuild (a
    // whole stage going at once would otherwise rebuild it once per body).
    std::erase(m.writeOrder, b);
    m.Flush();
    body._state.reset();
}

void PhysicsWorld::Register(Collider& collider) {
    Impl& m = *_impl;
    auto state = std::make_unique<ColliderState>();
    ColliderState& c = *state;
    c.collider = &collider;
    c.sequence = ++m.nextSequence;
    c.live = IsLive(collider);
    c.trigger = collider._isTrigger;
    c.layer = collider.GetObject().Layer();
    c.lastParent = collider.GetTransform().Parent();
    collider._state = std::move(state);
    m.colliders.push_back(&c);
    c.shapeDirty = true;
    m.toRebuildShape.push_back(&c);
    m.toResolve.push_back(&c);
    m.toPlace.push_back(&c);
}

void PhysicsWorld::Unregister(Collider& collider) {
    Impl& m = *_impl;
    ColliderState* c = collider._state.get();
    if (!c) return;
    c->live = false;
    if (c->owner) {
        std::erase(c->owner->colliders, c);
        m.QueueBody(c->owner);
        c->owner = nullptr;
    }
    if (c->objectInWorld) m.RemoveObject(*c);
    std::erase(m.colliders, c);
    std::erase(m.toResolve, c);
    std::erase(m.toRebuildShape, c);
    std::erase(m.toPlace, c);
    m.Flush(); // the owner lets go of the shape before it is freed
    collider._state.reset();
}

void PhysicsWorld::MarkShapeDirty(Rigidbody* body) {
    if (body && body->_state) _impl->QueueBody(body->_state.get());
}

void PhysicsWorld::MarkColliderDirty(Collider& collider) {
    ColliderState* c = collider._state.get();
    if (!c) return;
    c->shapeDirty = true;
    _impl->toRebuildShape.push_back(c);
}

void PhysicsWorld::MarkTopologyDirty() {
    for (ColliderState* c : _impl->colliders) _impl->toResolve.push_back(c);
}

void PhysicsWorld::Flush() { _impl->Flush(); }
