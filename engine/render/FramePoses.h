// The poses a window draws between game frames. After each game frame the world pose of every
// active object is kept next to the one before it, so that a display refreshing faster than
// the game runs draws each object part of the way from its previous pose to its newest one.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

#include <cstdint>
#include <vector>

class SceneObject;

// Moves what is drawn at an object's newest pose to its blended pose: turned about the newest
// position, then carried to the blended one. The default shift moves nothing.
struct PoseShift {
    Vec3 from{};
    Vec3 to{};
    Quat turn{};
    bool moves = false;

    Vec3 Point(Vec3 p) const { return moves ? to + turn * (p - from) : p; }
    Vec3 Direction(Vec3 d) const { return moves ? turn * d : d; }
};

class FramePoses {
public:
    // A move longer than this in one frame is a cut (a camera snapped back to the start), drawn
    // at once rather than swept across the course.
    static constexpr float CUT_DISTANCE = 10;

    // After a game frame: the world pose of every active object of `scene`.
    void Capture(const Scene& scene);
    // For drawing `blend` of the way from the object's previous pose (0) to its newest (1). An
    // object first seen in the last frame, or missing from it, is drawn where it is.
    PoseShift Shift(const SceneObject& object, float blend) const;

private:
    struct Entry {
        HandleId id{};
        uint64_t frame = 0; // the capture that saw it last
        bool hasPrevious = false;
        Vec3 previousPosition{}, position{};
        Quat previousRotation{}, rotation{};
    };
    std::vector<Entry> _entries; // by handle slot, so a reused slot never blends with its old pose
    uint64_t _frame = 0;
    DVec3 _offset; // the scene's origin offset at the last capture
};
