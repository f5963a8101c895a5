#include "engine/physics/detail/BodySync.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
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

// Transforms are read through the component's object throughout: every step reads those of all
// bodies and colliders, and the object's accessor is inline.

// A collision object holding one collider keeps that collider's sequence in its user
// index, so that the pairs already touching are told apart without leaving Bullet's data.
int QuickSequence(const ColliderState* c) {
    return c && c->sequence <= static_cast<uint64_t>(INT32_MAX) ? static_cast<int>(c->sequence)
                                                                : -1;
}

btTransform ColliderPose(const Collider& col) {
    const Transform& t = col.GetObject().GetTransform();
    return Pose(t.TransformPoint(col.Center()), t.Rotation());
}
// Bit for bit: a zero of either sign counts as changed unless it is the very value.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether no velocity change was asked of the body since the last step: every request is the
// positive zero the step leaves (a negative zero takes the general path).
bool NothingAsked(const BodyState& b) {
    const Vec3 none{};
    return SameBits(b.pendingForce, none) && SameBits(b.pendingAcceleration, none) &&
           SameBits(b.pendingTorque, none) && SameBits(b.pendingAngularAcceleration, none) &&
           SameBits(b.pushedVelocity, none) && SameBits(b.deferredVelocity, none);
}

// The registration lists are in sequence order: an entry is found by halving, not a scan (a
// whole stage leaves at once, each collider from a list of them all).
template <class State>
auto SequenceAt(std::vector<State*>& list, const State* s) {
    return std::lower_bound(list.begin(), list.end(), s, [](const State* a, const State* b) {
        return a->sequence < b->sequence;
    });
}
template <class State>
void EraseRegistered(std::vector<State*>& list, const State* s) {
    auto at = SequenceAt(list, s);
    if (at != list.end() && *at == s) list.erase(at);
}
// Puts an entry into a list kept in sequence order, unless it is there.
template <class State>
void Enlist(std::vector<State*>& list, State* s) {
    auto at = SequenceAt(list, s);
    if (at == list.end() || *at != s) list.insert(at, s);
}
} // namespace

BodySync::BodySync(BoundsRefreshWorld& world, btCollisionDispatcher& dispatcher)
    : _world(world), _dispatcher(dispatcher) {
    _world.setGravity(ToBt(_gravity));
}

BodySync::~BodySync() {
    for (BodyState* b : _bodies)
        if (b->inWorld) _world.removeRigidBody(b->rigid.get());
    for (ColliderState* c : _colliders)
        if (c->objectInWorld) _world.removeCollisionObject(c->object.get());
}

void BodySync::SetGravity(Vec3 gravity) {
    _gravity = gravity;
    _world.setGravity(ToBt(gravity));
    for (BodyState* b : _bodies) ApplyGravity(*b);
}

BodyState* BodySync::StateOf(const Rigidbody& rb) { return rb._state.get(); }
ColliderState* BodySync::StateOf(const Collider& c) { return c._state.get(); }

BodyState* BodySync::ResolveOwner(const Collider& c) const {
    for (const Transform* t = &c.GetObject().GetTransform(); t; t = t->Parent())
        for (auto& comp : t->GetObject().Components())
            if (auto* rb = ComponentAs<Rigidbody>(comp.get()); rb && !rb->IsDestroyed())
                if (BodyState* s = StateOf(*rb)) return s;
    return nullptr;
}

void BodySync::QueueBody(BodyState* b) {
    if (b && !b->shapeDirty) {
        b->shapeDirty = true;
        _toRebuildBody.push_back(b);
    } else if (b &&
               std::find(_toRebuildBody.begin(), _toRebuildBody.end(), b) == _toRebuildBody.end()) {
        _toRebuildBody.push_back(b);
    }
}
// The collider's place changed (trigger flag, liveness, owner, layer).
void BodySync::Requeue(ColliderState* c) {
    if (c->owner) QueueBody(c->owner);
    _toPlace.push_back(c);
}

bool BodySync::Dirty() const {
    return !_toResolve.empty() || !_toRebuildShape.empty() || !_toPlace.empty() ||
           !_toRebuildBody.empty() || _orderDirty;
}

float BodySync::Volume(const ColliderState& c) {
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

void BodySync::BuildShape(ColliderState& c) {
    Collider& col = *c.collider;
    c.shapeScale = col.GetObject().GetTransform().LossyScale();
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
    if (c.shape) _retiredShapes.push_back(std::move(c.shape));
    c.shape = std::move(shape);
    c.shapeDirty = false;
    if (c.object) {
        bool in = c.objectInWorld;
        if (in) RemoveObject(c);
        c.object->setCollisionShape(c.shape.get());
        if (in) AddObject(c);
        _world.MarkStale(*c.object);
    }
}

void BodySync::ApplyGravity(BodyState& b) {
    const RigidbodyDef& d = b.body->_def;
    b.rigid->setGravity(d.useGravity && !d.isKinematic ? ToBt(_gravity) : btVector3(0, 0, 0));
}

void BodySync::RebuildBody(BodyState& b) {
    b.shapeDirty = false;
    Rigidbody& rb = *b.body;
    const RigidbodyDef& def = rb._def;
    Transform& t = rb.GetObject().GetTransform();
    Vec3 position = t.Position();
    Quat rotation = t.Rotation();
    Quat inverse = rotation.Inverse();
    b.shapeScale = t.LossyScale();
    bool wasIn = b.inWorld;
    if (wasIn) {
        _world.removeRigidBody(b.rigid.get());
        SetInWorld(b, false);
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
        const Transform& ct = c->collider->GetObject().GetTransform();
        Vec3 origin = ct.TransformPoint(c->collider->Center());
        parts.push_back(
            {c, inverse * (origin - position), (inverse * ct.Rotation()).Normalized(), Volume(*c)});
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
    bool single = parts.size() == 1 && &parts[0].c->collider->GetObject().GetTransform() == &t;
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
    // Only compounds have parts that can move against their body.
    if (b.compound)
        Enlist(_compounds, &b);
    else
        EraseRegistered(_compounds, &b);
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
    _world.MarkStale(*b.rigid);
    b.seenVersion = t.Version();
    b.lastPosition = position;
    b.lastRotation = rotation;
    b.seenWorld = t.WorldVersion();
    ApplyGravity(b);
    if (b.live) {
        _world.addRigidBody(b.rigid.get());
        SetInWorld(b, true);
        ApplyGravity(b); // adding may reset it
        b.rigid->activate(true);
    }
    // The triggers that follow this body take its new state.
    for (ColliderState* c : b.colliders)
        if (c->trigger) _toPlace.push_back(c);
    (void)wasIn;
    (void)oldCompound; // freed here, after Bullet let go of it
}

void BodySync::SetInWorld(BodyState& b, bool in) {
    b.inWorld = in;
    if (in)
        Enlist(_live, &b);
    else
        EraseRegistered(_live, &b);
    _writeLiveDirty = true;
}

void BodySync::SetBodyMembership(BodyState& b) {
    if (b.live == b.inWorld) return;
    if (b.live) {
        QueueBody(&b); // picks up the pose and shape it has now
    } else {
        _world.removeRigidBody(b.rigid.get());
        SetInWorld(b, false);
    }
}

void BodySync::AddObject(ColliderState& c) {
    _world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                              btBroadphaseProxy::AllFilter);
    c.objectInWorld = true;
    Enlist(_objects, &c);
}
void BodySync::RemoveObject(ColliderState& c) {
    _world.removeCollisionObject(c.object.get());
    _world.Forget(*c.object);
    c.objectInWorld = false;
    EraseRegistered(_objects, &c);
}

void BodySync::Place(ColliderState& c) {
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
    flags |=
        c.tag.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    c.object->setCollisionFlags(flags);
    c.object->forceActivationState(c.tag.body ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    btTransform pose = ColliderPose(*c.collider);
    c.object->setWorldTransform(pose);
    c.object->setInterpolationWorldTransform(pose);
    const Transform& t = c.collider->GetObject().GetTransform();
    c.seenVersion = t.Version();
    c.lastPosition = t.Position();
    c.lastRotation = t.Rotation();
    c.seenWorld = t.WorldVersion();
    // Re-adding drops the old pairs, so the filter sees the new flags and layer.
    if (c.objectInWorld) RemoveObject(c);
    AddObject(c);
    _world.MarkStale(*c.object);
}

void BodySync::Flush() {
    while (Dirty()) {
        std::vector<ColliderState*> resolve;
        resolve.swap(_toResolve);
        for (ColliderState* c : resolve) {
            BodyState* owner = ResolveOwner(*c->collider);
            if (owner == c->owner) continue;
            if (c->owner) {
                std::erase(c->owner->colliders, c);
                QueueBody(c->owner);
            }
            c->owner = owner;
            if (owner) {
                auto at = std::lower_bound(
                    owner->colliders.begin(), owner->colliders.end(), c,
                    [](ColliderState* a, ColliderState* b) { return a->sequence < b->sequence; });
                owner->colliders.insert(at, c);
                QueueBody(owner);
            }
            _toPlace.push_back(c);
        }
        std::vector<ColliderState*> shapes;
        shapes.swap(_toRebuildShape);
        for (ColliderState* c : shapes) {
            if (!c->shapeDirty) continue;
            BuildShape(*c);
            Requeue(c);
        }
        std::vector<BodyState*> rebuild;
        rebuild.swap(_toRebuildBody);
        for (BodyState* b : rebuild)
            if (b->shapeDirty) RebuildBody(*b);
        std::vector<ColliderState*> place;
        place.swap(_toPlace);
        std::sort(place.begin(), place.end(),
                  [](ColliderState* a, ColliderState* b) { return a->sequence < b->sequence; });
        place.erase(std::unique(place.begin(), place.end()), place.end());
        for (ColliderState* c : place) Place(*c);
        if (_orderDirty) RebuildWriteOrder();
    }
    _retiredShapes.clear();
}

void BodySync::RebuildWriteOrder() {
    _orderDirty = false;
    for (BodyState* b : _bodies) {
        b->depth = 0;
        const Transform* t = b->body->GetObject().GetTransform().Parent();
        for (; t; t = t->Parent())
            for (auto& comp : t->GetObject().Components())
                if (auto* rb = ComponentAs<Rigidbody>(comp.get()); rb && StateOf(*rb)) {
                    ++b->depth;
                    break;
                }
    }
    _writeOrder = _bodies;
    std::stable_sort(_writeOrder.begin(), _writeOrder.end(),
                     [](BodyState* a, BodyState* b) { return a->depth < b->depth; });
    _writeLiveDirty = true;
}

// Notices what the scene changed since the last step: liveness, trigger flags, layers,
// parents.
void BodySync::Scan() {
    if (!_scene || (_bodies.empty() && _colliders.empty())) return;
    const uint64_t structure = _scene->StructureVersion();
    if (!_scanNeeded && structure == _scannedStructure) return;
    _scanNeeded = false;
    _scannedStructure = structure;
    for (ColliderState* c : _colliders) {
        const Collider& col = *c->collider;
        bool live = IsLive(col);
        int layer = col.GetObject().Layer();
        if (const Transform* parent = col.GetObject().GetTransform().Parent();
            parent != c->lastParent) {
            c->lastParent = parent; // it may sit under another body now
            _toResolve.push_back(c);
        }
        if (live != c->live || col._isTrigger != c->trigger || layer != c->layer) {
            c->live = live;
            c->trigger = col._isTrigger;
            c->layer = layer;
            Requeue(c);
        }
    }
    for (BodyState* b : _bodies) {
        const Rigidbody& rb = *b->body;
        bool live = IsLive(rb);
        if (live != b->live) {
            b->live = live;
            if (rb.IsDestroyed()) {
                // Its colliders go to the next body up, or become static.
                for (ColliderState* c : b->colliders) _toResolve.push_back(c);
                _orderDirty = true;
            }
            SetBodyMembership(*b);
        }
        const Transform* parent = rb.GetObject().GetTransform().Parent();
        if (parent != b->lastParent) {
            b->lastParent = parent;
            _orderDirty = true;
        }
    }
}

// Transforms to bodies: kinematic bodies always follow; a dynamic body takes a pose written
// to its transform (or to a parent's) since the last step.
void BodySync::PushPoses() {
    for (BodyState* b : _live) {
        Transform& t = b->body->GetObject().GetTransform();
        bool kinematic = b->body->_def.isKinematic;
        bool written = t.Version() != b->seenVersion;
        Vec3 position;
        Quat rotation;
        if (!written && t.WorldVersion() == b->seenWorld) {
            // Nothing above it moved: a kinematic body keeps the target it was given.
            if (kinematic) _world.MarkStale(*b->rigid);
            continue;
        }
        if (kinematic || written || t.Parent()) {
            position = t.Position();
            rotation = t.Rotation();
            if (!kinematic && !written &&
                (position == b->lastPosition && rotation == b->lastRotation)) {
                b->seenWorld = t.WorldVersion();
                continue;
            }
            if (written) {
                b->seenVersion = t.Version();
                if (t.LossyScale() != b->shapeScale) QueueBody(b);
            }
        } else {
            continue;
        }
        b->lastPosition = position;
        b->lastRotation = rotation;
        b->seenWorld = t.WorldVersion();
        btTransform pose = Pose(position + rotation * b->centerOfMass, rotation);
        if (kinematic) {
            b->motion->pose = pose;
        } else {
            b->rigid->setWorldTransform(pose);
            b->rigid->setInterpolationWorldTransform(pose);
            b->rigid->activate(true);
        }
        _world.MarkStale(*b->rigid);
    }
    // Parts moved against their compound body: rebuild its shape.
    for (BodyState* b : _compounds) {
        const Transform& t = b->body->GetObject().GetTransform();
        for (ColliderState* c : b->solids)
            if (PathVersion(c->collider->GetObject().GetTransform(), t) != c->pathVersion) {
                QueueBody(b);
                break;
            }
    }
    for (ColliderState* c : _objects) {
        const Transform& t = c->collider->GetObject().GetTransform();
        bool written = t.Version() != c->seenVersion;
        if (written && t.LossyScale() != c->shapeScale) {
            c->shapeDirty = true;
            _toRebuildShape.push_back(c);
        }
        if (!c->tag.body && !written && !t.Parent()) continue;
        if (!written && t.WorldVersion() == c->seenWorld) continue;
        Vec3 position = t.Position();
        Quat rotation = t.Rotation();
        if (!written && position == c->lastPosition && rotation == c->lastRotation) {
            c->seenWorld = t.WorldVersion();
            continue;
        }
        c->seenVersion = t.Version();
        c->lastPosition = position;
        c->lastRotation = rotation;
        c->seenWorld = t.WorldVersion();
        btTransform pose = ColliderPose(*c->collider);
        c->object->setWorldTransform(pose);
        c->object->setInterpolationWorldTransform(pose);
        _world.MarkStale(*c->object);
    }
}

// Whether one of the body's contacts takes the velocity change `push` whole: it presses the
// body into the surface, within the contact's friction cone.
bool BodySync::HeldByContacts(const BodyState& b, Vec3 push) {
    const btVector3 v = ToBt(push);
    const int count = _dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
        const bool first = m->getBody0() == b.rigid.get();
        if (!first && m->getBody1() != b.rigid.get()) continue;
        if (!(first ? m->getBody1() : m->getBody0())->hasContactResponse()) continue; // a trigger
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

void BodySync::ClampSpin(BodyState& b) {
    float max = b.body->_def.maxAngularVelocity;
    btVector3 w = b.rigid->getAngularVelocity();
    btScalar len2 = w.length2();
    if (len2 > max * max) b.rigid->setAngularVelocity(w * (max / std::sqrt(len2)));
}

// Force and acceleration requests, drag and the spin limit, before Bullet integrates.
void BodySync::ApplyPending(float dt) {
    for (BodyState* b : _bodies) {
        if (!b->inWorld || b->body->_def.isKinematic) {
            b->pushedVelocity = b->deferredVelocity = {}; // nothing to act on
            continue;
        }
        const RigidbodyDef& d = b->body->_def;
        btRigidBody& r = *b->rigid;
        // A sleeping body nothing was asked of (a prop at rest, every step): the asks below would
        // wake nothing and add nothing.
        if (!NothingAsked(*b) || r.isActive()) {
            const Vec3 spread = (b->pendingForce / d.mass + b->pendingAcceleration) * dt;
            const Vec3 push = b->pushedVelocity + spread;
            const bool spun = b->pendingTorque != Vec3{} || b->pendingAngularAcceleration != Vec3{};
            // As under the world's gravity, a push that what the body rests on holds lets it
            // fall asleep, and a sleeping one stays still; any other push wakes it.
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
        }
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
void BodySync::WriteBack() {
    if (_writeLiveDirty) {
        _writeLiveDirty = false;
        _writeLive.clear();
        for (BodyState* b : _writeOrder)
            if (b->inWorld) _writeLive.push_back(b);
    }
    for (BodyState* b : _writeLive) {
        if (b->body->_def.isKinematic) continue;
        ClampSpin(*b);
        if (!b->rigid->isActive()) continue;
        const btTransform& w = b->rigid->getWorldTransform();
        Quat rotation = FromBt(w.getRotation());
        Vec3 position = FromBt(w.getOrigin()) - rotation * b->centerOfMass;
        Transform& t = b->body->GetObject().GetTransform();
        WrittenPose& last = b->written;
        if (last.valid && t.Version() == last.version &&
            (!t.Parent() || t.WorldVersion() == last.world) && SameBits(position, last.position) &&
            SameBits(rotation, last.rotation)) {
            // Bullet left it where it was written last, and nothing above it moved: the write
            // would give the very local values it has, and only make everything below it look
            // moved (a resting stack, every step). Its own triggers take their pose again as
            // after a write.
            for (ColliderState* c : b->colliders)
                if (c->objectInWorld && &c->collider->GetObject().GetTransform() == &t)
                    _world.MarkStale(*c->object);
            continue;
        }
        t.SetPositionAndRotation(position, rotation);
        b->seenVersion = t.Version();
        if (t.Parent()) {
            b->lastPosition = t.Position();
            b->lastRotation = t.Rotation();
            b->seenWorld = t.WorldVersion();
        } else {
            b->lastPosition = t.LocalPosition();
            b->lastRotation = t.LocalRotation();
        }
        last = {position, rotation, t.Version(), t.WorldVersion(), true};
    }
}

void BodySync::OriginShifting() {
    // What the physics has already seen of each transform; a pose written since the last step
    // is still pushed at the next one, from where the scene moved it.
    _seenBodies.clear();
    _seenColliders.clear();
    for (BodyState* b : _bodies) {
        const Transform& t = b->body->GetObject().GetTransform();
        _seenBodies.push_back(t.Version() == b->seenVersion &&
                              (!t.Parent() || t.Position() == b->lastPosition));
    }
    for (ColliderState* c : _colliders) {
        const Transform& t = c->collider->GetObject().GetTransform();
        _seenColliders.push_back(t.Version() == c->seenVersion && t.Position() == c->lastPosition);
    }
}

void BodySync::OriginShifted(Vec3 shift) {
    const btVector3 by = ToBt(shift);
    auto moved = [&](btTransform pose) {
        pose.getOrigin() += by;
        return pose;
    };
    // Poses move; velocities, sleep and the contacts Bullet keeps (in local points) stay.
    for (size_t i = 0; i < _bodies.size(); ++i) {
        BodyState* b = _bodies[i];
        b->rigid->setWorldTransform(moved(b->rigid->getWorldTransform()));
        b->rigid->setInterpolationWorldTransform(moved(b->rigid->getInterpolationWorldTransform()));
        b->motion->pose = moved(b->motion->pose);
        _world.MarkStale(*b->rigid);
        b->seenWorld = ~0u; // the shift is no write to every transform: compare values once
        if (i >= _seenBodies.size() || !_seenBodies[i]) continue;
        const Transform& t = b->body->GetObject().GetTransform();
        b->seenVersion = t.Version();
        b->lastPosition = t.Parent() ? t.Position() : t.LocalPosition();
    }
    for (size_t i = 0; i < _colliders.size(); ++i) {
        ColliderState* c = _colliders[i];
        if (c->object) {
            c->object->setWorldTransform(moved(c->object->getWorldTransform()));
            c->object->setInterpolationWorldTransform(
                moved(c->object->getInterpolationWorldTransform()));
            _world.MarkStale(*c->object);
        }
        c->seenWorld = ~0u;
        if (i >= _seenColliders.size() || !_seenColliders[i]) continue;
        const Transform& t = c->collider->GetObject().GetTransform();
        c->seenVersion = t.Version();
        c->lastPosition = t.Position();
    }
    _seenBodies.clear();
    _seenColliders.clear();
    btCollisionObjectArray& objects = _world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) _world.updateSingleAabb(objects[i]);
}

void BodySync::Register(Rigidbody& body) {
    _scene = &body.GetObject().GetScene();
    _scanNeeded = true;
    auto state = std::make_unique<BodyState>();
    BodyState& b = *state;
    b.body = &body;
    b.sequence = ++_nextSequence;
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
    b.lastParent = body.GetObject().GetTransform().Parent();
    body._state = std::move(state);
    _bodies.push_back(&b);
    _orderDirty = true;
    QueueBody(&b);
    // Colliders on this object and below may belong to it now.
    for (Collider* c : body.GetObject().GetComponentsInChildren<Collider>(true))
        if (ColliderState* cs = StateOf(*c)) _toResolve.push_back(cs);
}

void BodySync::Unregister(Rigidbody& body) {
    BodyState* b = body._state.get();
    if (!b) return;
    _scanNeeded = true;
    if (b->inWorld) _world.removeRigidBody(b->rigid.get());
    _world.Forget(*b->rigid);
    SetInWorld(*b, false);
    EraseRegistered(_compounds, b);
    for (ColliderState* c : b->colliders) {
        c->owner = nullptr;
        _toResolve.push_back(c);
        _toPlace.push_back(c);
    }
    EraseRegistered(_bodies, b);
    std::erase(_toRebuildBody, b);
    // Dropping a body keeps the others' parents-first order, so the order needs no rebuild (a
    // whole stage going at once would otherwise rebuild it once per body).
    std::erase(_writeOrder, b);
    std::erase(_writeLive, b);
    Flush();
    body._state.reset();
}

void BodySync::Register(Collider& collider) {
    _scene = &collider.GetObject().GetScene();
    _scanNeeded = true;
    auto state = std::make_unique<ColliderState>();
    ColliderState& c = *state;
    c.collider = &collider;
    c.sequence = ++_nextSequence;
    c.live = IsLive(collider);
    c.trigger = collider._isTrigger;
    c.layer = collider.GetObject().Layer();
    c.lastParent = collider.GetObject().GetTransform().Parent();
    collider._state = std::move(state);
    _colliders.push_back(&c);
    c.shapeDirty = true;
    _toRebuildShape.push_back(&c);
    _toResolve.push_back(&c);
    _toPlace.push_back(&c);
}

void BodySync::Unregister(Collider& collider) {
    ColliderState* c = collider._state.get();
    if (!c) return;
    _scanNeeded = true;
    c->live = false;
    if (c->owner) {
        std::erase(c->owner->colliders, c);
        QueueBody(c->owner);
        c->owner = nullptr;
    }
    if (c->objectInWorld) RemoveObject(*c);
    if (c->object) _world.Forget(*c->object); // marked while out of the world, it is freed here
    EraseRegistered(_colliders, c);
    std::erase(_toResolve, c);
    std::erase(_toRebuildShape, c);
    std::erase(_toPlace, c);
    Flush(); // the owner lets go of the shape before it is freed
    collider._state.reset();
}

void BodySync::MarkShapeDirty(Rigidbody* body) {
    if (body && body->_state) QueueBody(body->_state.get());
}

void BodySync::MarkColliderDirty(Collider& collider) {
    ColliderState* c = collider._state.get();
    if (!c) return;
    c->shapeDirty = true;
    _toRebuildShape.push_back(c);
}

void BodySync::MarkTopologyDirty() {
    for (ColliderState* c : _colliders) _toResolve.push_back(c);
}
