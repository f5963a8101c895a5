/*
 * Turns the state left by a physics step into enter notices. Gather reduces each manifold that has
 * points to an ordered pair of collider sequences and checks it against the pairs kept from the
 * previous call, so a pair that goes on touching is not announced again. New pairs from manifolds
 * and from swept triggers are sorted and grouped, and each group becomes one notice with a record
 * for either side. Deliver then hands those notices to the components. Gather must run once per
 * step, because each call replaces the set the next one compares with.
 */
#include "engine/physics/detail/ContactTracker.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>

namespace {
// A tag with its own collider answers at once. Otherwise the body's solids are searched: a lone
// shape ignores `index`, while a compound uses it as the position in `solids`, so that list must
// keep the order of the compound's children. An index outside the list, such as -1, gives null.
ColliderState* ColliderAt(const ObjectTag& tag, int index) {
    if (tag.collider) return tag.collider;
    if (!tag.body || tag.body->solids.empty()) return nullptr;
    if (!tag.body->compound) return tag.body->solids.front();
    return index >= 0 && index < static_cast<int>(tag.body->solids.size()) ? tag.body->solids[index]
                                                                           : nullptr;
}

struct Touch {
    uint64_t low, high;
    int manifold;
    ColliderState* a; // body0's collider
    ColliderState* b;
};

Collision RecordOf(ColliderState& other) {
    Collision r;
    r.collider = other.collider;
    r.rigidbody = other.owner ? other.owner->body : nullptr;
    r.object = r.rigidbody ? &r.rigidbody->GetObject() : &other.collider->GetObject();
    return r;
}

// The components on the collider's object, then on its body's object when that differs.
void ForEachListener(Collider& collider, const std::function<void(Component&)>& call) {
    SceneObject* objects[2] = {&collider.GetObject(), nullptr};
    if (Rigidbody* rb = collider.AttachedRigidbody(); rb && &rb->GetObject() != objects[0])
        objects[1] = &rb->GetObject();
    for (SceneObject* o : objects) {
        if (!o) continue;
        // Listeners added by a notice wait for the next one.
        size_t n = o->Components().size();
        for (size_t i = 0; i < n; ++i) {
            Component& c = *o->Components()[i];
            // Tested again for each component, since a listener called earlier in this loop may
            // have destroyed a later one or switched the object off.
            if (c.IsDestroyed() || !o->ActiveInHierarchy()) continue;
            call(c);
        }
    }
}
} // namespace

std::vector<ContactTracker::Notice>
ContactTracker::Gather(btCollisionDispatcher& dispatcher,
                       const std::vector<CrossedTrigger>& crossed) {
    std::vector<Touch> touches; // pairs that start touching in this step
    _now.Clear(_touching.Size() + 16);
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
            // The first point speaks for the whole manifold; the skip of empty manifolds above
            // guarantees that it exists.
            const btManifoldPoint& p = m->getContactPoint(0);
            a = ColliderAt(*ta, p.m_index0);
            b = ColliderAt(*tb, p.m_index1);
            return a && b && a != b;
        };
        // When both indices are set they serve as the colliders' sequences, so a pair already
        // touching needs no collider lookup. They must equal `sequence`, or the keys would not
        // match those made from colliders below. One negative index sends both sides through
        // `resolve`.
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
        // The distance test applies only to starting. A pair already in `_touching` stays there
        // while its manifold has any point, however far apart, so jitter around the threshold does
        // not repeat the notice.
        if (!_touching.Contains(key)) {
            if (!a && !resolve()) continue;
            float enter = (ta->trigger || tb->trigger) ? 0.0f : TOUCH_DISTANCE;
            bool close = false;
            for (int k = 0; k < points && !close; ++k)
                close = m->getContactPoint(k).getDistance() <= enter;
            if (!close) continue;
            // A pair with several close manifolds gets an entry for each, because `_touching` does
            // not change during this loop; they are merged into one notice below.
            touches.push_back({key.first, key.second, i, a, b});
        }
        _now.Insert(key);
    }
    // Trigger pairs a swept body's parts crossed in this step that no overlap found.
    for (const CrossedTrigger& x : crossed) {
        std::pair key{std::min(x.part->sequence, x.trigger->sequence),
                      std::max(x.part->sequence, x.trigger->sequence)};
        if (_touching.Contains(key) || _now.Contains(key)) continue;
        // No manifold stands behind this entry, so the index is a placeholder; trigger notices
        // never look one up.
        touches.push_back({key.first, key.second, INT32_MAX, x.part, x.trigger});
        _now.Insert(key);
    }
    // Sorting brings a pair's entries together, which the grouping below relies on, and makes the
    // notice order independent of Bullet's manifold order.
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
                // A collider without a body counts as standing still. If the first falls at (0,
                // -5, 0) onto such a collider, `forA` gets (0, 5, 0) and `forB` gets (0, -5, 0).
                Vec3 va = first->owner ? first->owner->body->Velocity() : Vec3{};
                Vec3 vb = second->owner ? second->owner->body->Velocity() : Vec3{};
                n.forA.relativeVelocity = vb - va;
                n.forB.relativeVelocity = va - vb;
                for (size_t k = i; k < end; ++k) {
                    btPersistentManifold* m =
                        dispatcher.getManifoldByIndexInternal(touches[k].manifold);
                    // Manifolds of one pair may list the two colliders in either order, so the
                    // side is worked out for each before its normals are turned.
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
    // Pairs not found in this step drop out here and will count as new when they meet again.
    _touching.Swap(_now);
    return notices;
}

void ContactTracker::Deliver(std::vector<Notice>& notices) {
    for (Notice& n : notices) {
        if (n.trigger) {
            ForEachListener(*n.a, [&](Component& c) { ComponentSteps::TriggerEnter(c, *n.b); });
            ForEachListener(*n.b, [&](Component& c) { ComponentSteps::TriggerEnter(c, *n.a); });
        } else {
            ForEachListener(*n.a, [&](Component& c) { ComponentSteps::CollisionEnter(c, n.forA); });
            ForEachListener(*n.b, [&](Component& c) { ComponentSteps::CollisionEnter(c, n.forB); });
        }
    }
}
