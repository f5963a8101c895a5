#include "engine/core/Transform.h"

#include "engine/core/Assert.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <bit>

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == _parent) return;
    SF_ASSERT(!parent || !parent->IsChildOf(*this), "a transform cannot become its own ancestor");
    Vec3 position = Position();
    Quat rotation = Rotation();
    Vec3 scale = LossyScale();
    Detach();
    _owner->GetScene().NoteStructureChange();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (keepWorldPose) {
        Vec3 parentScale = parent ? parent->LossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        _localScale = {safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                       safeDiv(scale.z, parentScale.z)};
        _localRotation = parent ? (parent->Rotation().Inverse() * rotation).Normalized() : rotation;
        _localPosition = parent ? parent->InverseTransformPoint(position) : position;
    }
    NoteLocalValues();
    ++_version;
    InvalidateWorld();
    _owner->OnParentChanged();
}

void Transform::Detach() {
    if (!_parent) return;
    _owner->GetScene().NoteStructureChange();
    std::erase(_parent->_children, this);
    _parent = nullptr;
    InvalidateWorld();
}

void Transform::InvalidateWorld() {
    if (!_worldValid) return;
    _worldValid = false;
    ++_worldVersion;
    for (Transform* child : _children) child->InvalidateWorld();
}

void Transform::ComputeWorld() const {
    // The same products as an uncached walk up the chain, so the values do not change.
    if (_parent) {
        _worldPosition = _parent->TransformPoint(_localPosition);
        _worldRotation = _parent->Rotation() * _localRotation;
    } else {
        _worldPosition = _localPosition;
        _worldRotation = _localRotation;
    }
    _worldValid = true;
}

void Transform::SetLocalPosition(Vec3 p) {
    _localPosition = p;
    NoteLocalValues();
    ++_version;
    InvalidateWorld();
}
void Transform::SetLocalRotation(Quat q) {
    _localRotation = q.Normalized();
    NoteLocalValues();
    ++_version;
    InvalidateWorld();
}
void Transform::SetLocalScale(Vec3 s) {
    _localScale = s;
    NoteLocalValues();
    ++_version;
    InvalidateWorld();
}

void Transform::NoteLocalValues() {
    constexpr uint32_t ONE = std::bit_cast<uint32_t>(1.0f);
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    const Vec3 p = _localPosition, s = _localScale;
    const Quat q = _localRotation;
    _identity = (bits(p.x) | bits(p.y) | bits(p.z) | bits(q.x) | bits(q.y) | bits(q.z)) == 0 &&
                bits(q.w) == ONE && bits(s.x) == ONE && bits(s.y) == ONE && bits(s.z) == ONE;
}

Vec3 Transform::LossyScale() const {
    return _parent ? ::Scale(_parent->LossyScale(), _localScale) : _localScale;
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    SetLocalRotation(_parent ? _parent->Rotation().Inverse() * world : world);
}

void Transform::SetPositionAndRotation(Vec3 world, Quat rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

void Transform::Rotate(Vec3 axis, float degrees, bool selfSpace) {
    Quat turn = Quat::AngleAxis(degrees, axis);
    if (selfSpace)
        SetLocalRotation(_localRotation * turn);
    else
        SetRotation(turn * Rotation());
}

// Loops up and down the chain rather than calls: the body sync runs these for every body that
// moved, every step. The products are the same in the same order.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->_parent) {
        // Through a grouping level the product of a finite point is the point itself, but for
        // a zero's sign, which the +0 of its position makes +0: the same bits as p + 0.
        if (t->_identity && (p.x - p.x) + (p.y - p.y) + (p.z - p.z) == 0.0f) // finite
            p = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        else
            p = t->_localPosition + t->_localRotation * ::Scale(t->_localScale, p);
    }
    return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Root first: the chain gathered on the way up, and past its length the rest by recursion.
    constexpr int MAX_CHAIN = 16;
    const Transform* chain[MAX_CHAIN];
    int n = 0;
    const Transform* above = this;
    for (; above && n < MAX_CHAIN; above = above->_parent) chain[n++] = above;
    Vec3 p = above ? above->InverseTransformPoint(world) : world;
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    while (n > 0) {
        const Transform& t = *chain[--n];
        // Back through a grouping level a finite point with no zero comes out as it went in;
        // a zero's sign there depends on the product, which then runs.
        if (t._identity && (p.x - p.x) + (p.y - p.y) + (p.z - p.z) == 0.0f && p.x != 0 &&
            p.y != 0 && p.z != 0)
            continue;
        Vec3 q = t._localRotation.Inverse() * (p - t._localPosition);
        p = {safeDiv(q.x, t._localScale.x), safeDiv(q.y, t._localScale.y),
             safeDiv(q.z, t._localScale.z)};
    }
    return p;
}
