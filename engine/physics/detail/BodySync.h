// Keeps Bullet's side in step with the scene: which body owns which collider, the shapes and
// compounds they make, the collision objects of static colliders and triggers, poses pushed to
// Bullet before a step and written back to the transforms after it. Private to engine/physics.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/detail/BoundsRefresh.h"
#include "engine/physics/detail/PhysicsState.h"

#include <cstdint>
#include <memory>
#include <vector>

class Scene;

class BodySync {
public:
    BodySync(BoundsRefreshWorld& world, btCollisionDispatcher& dispatcher);
    // Components unregister when they are destroyed; whatever is left leaves Bullet's world.
    ~BodySync();
    BodySync(const BodySync&) = delete;
    BodySync& operator=(const BodySync&) = delete;

    // Those in Bullet's world, in registration order.
    const std::vector<BodyState*>& LiveBodies() const { return _live; }

    Vec3 Gravity() const { return _gravity; }
    void SetGravity(Vec3 gravity);

    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void MarkTopologyDirty();
    void MarkShapeDirty(Rigidbody* body);
    void MarkColliderDirty(Collider& collider);
    // Brings ownership, shapes and collision objects up to date (outside Bullet's callbacks).
    void Flush();

    // Before a step, in this order: notice what the scene changed, push poses, apply the
    // velocity changes asked for since the last step. After it: write poses back.
    void Scan();
    void PushPoses();
    void ApplyPending(float dt);
    void WriteBack();

    // Around the scene's origin shift: Bullet's poses move with it, and what was in step with
    // the scene before stays so.
    void OriginShifting();
    void OriginShifted(Vec3 shift);

private:
    static BodyState* StateOf(const Rigidbody& rb);
    static ColliderState* StateOf(const Collider& c);
    static float Volume(const ColliderState& c);
    static void ClampSpin(BodyState& b);

    void QueueBody(BodyState* b);
    void Requeue(ColliderState* c);
    bool Dirty() const;
    BodyState* ResolveOwner(const Collider& c) const;

    void BuildShape(ColliderState& c);
    void ApplyGravity(BodyState& b);
    void RebuildBody(BodyState& b);
    void SetInWorld(BodyState& b, bool in);
    void SetBodyMembership(BodyState& b);
    void RebuildWriteOrder();

    void AddObject(ColliderState& c);
    void RemoveObject(ColliderState& c);
    void Place(ColliderState& c);

    bool HeldByContacts(const BodyState& b, Vec3 push);

    BoundsRefreshWorld& _world;
    btCollisionDispatcher& _dispatcher;
    Vec3 _gravity{0, -9.81f, 0};

    std::vector<BodyState*> _bodies;        // registration order
    std::vector<BodyState*> _live;          // those in the world, in order
    std::vector<BodyState*> _compounds;     // those with a compound shape, in order
    std::vector<ColliderState*> _colliders; // registration order
    std::vector<ColliderState*> _objects;   // those with their own object in the world, in order
    uint64_t _nextSequence = 0;

    // Work for the next Flush.
    std::vector<ColliderState*> _toResolve;
    std::vector<ColliderState*> _toRebuildShape;
    std::vector<ColliderState*> _toPlace; // own collision object may need adding, moving, removing
    std::vector<BodyState*> _toRebuildBody;
    std::vector<std::unique_ptr<btCollisionShape>> _retiredShapes;
    bool _orderDirty = true;
    std::vector<BodyState*> _writeOrder; // dynamic bodies, parents before children
    std::vector<BodyState*> _writeLive;  // those of them in the world
    bool _writeLiveDirty = true;

    // What Scan last saw of the scene: with no change to the scene's structure and no component
    // come or gone since, it has nothing to look for.
    const Scene* _scene = nullptr;
    uint64_t _scannedStructure = 0;
    bool _scanNeeded = true;

    // Across an origin shift: which transforms were in step with their bodies and colliders.
    std::vector<bool> _seenBodies, _seenColliders;
};
