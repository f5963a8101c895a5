// The procedural low-poly shapes the renderer draws: unit shapes centred at the origin that
// fit the box -0.5..0.5 on every axis, as plain triangle lists. Each triangle's corners run so
// that (b - a) x (c - a) points out of the shape, which is what back-face culling relies on.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

struct MeshData {
    std::vector<Vec3> positions; // three per triangle
    std::vector<Vec3> normals;   // one per position: its triangle's, for the faceted look
    // One per position: -1 on a capsule's bottom cap, +1 on its top cap, 0 elsewhere.
    std::vector<float> capSides;
    int TriangleCount() const { return static_cast<int>(positions.size() / 3); }
};

// Round shapes use this many sides around their axis; few enough to read as faceted.
inline constexpr int MESH_SIDES = 12;

MeshData BuildMesh(MeshShape shape);

// A unit capsule is a sphere split at its equator. Scaled to a capsule `widthOverHeight` as
// wide as it is tall (at most 1), its caps must stay round: this moves a corner so that, after
// the shape's scale, the caps are half-spheres and the middle stretches. The vertex shader
// does the same.
Vec3 StretchCapsule(Vec3 unit, float capSide, float widthOverHeight);
