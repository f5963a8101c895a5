#include "engine/render/Mesh.h"

#include <cmath>

namespace {

constexpr float CAPSULE_GAP = 1e-3f;

void Tri(MeshData& m, Vec3 a, Vec3 b, Vec3 c) {
    m.positions.push_back(a);
    m.positions.push_back(b);
    m.positions.push_back(c);
}

// Corners given counter-clockwise as seen from outside.
void Quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Tri(m, a, c, b);
    Tri(m, a, d, c);
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    // For each axis and sign, the face's corners counter-clockwise seen from outside.
    const Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                       {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    Quad(m, p[0], p[1], p[2], p[3]); // -z
    Quad(m, p[5], p[4], p[7], p[6]); // +z
    Quad(m, p[4], p[0], p[3], p[7]); // -x
    Quad(m, p[1], p[5], p[6], p[2]); // +x
    Quad(m, p[3], p[2], p[6], p[7]); // +y
    Quad(m, p[4], p[5], p[1], p[0]); // -y
    return m;
}

Vec3 Ring(int i, float radius, float y) {
    const float a = 2 * PI * static_cast<float>(i) / MESH_SIDES;
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

// A solid of revolution about y from a profile of (radius, y) points running from the bottom
// to the top; zero radii close the ends in a point, other ends get flat caps.
MeshData Lathe(const std::vector<std::pair<float, float>>& profile) {
    MeshData m;
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const auto [r0, y0] = profile[k];
        const auto [r1, y1] = profile[k + 1];
        for (int i = 0; i < MESH_SIDES; ++i) {
            const Vec3 a = Ring(i, r0, y0), b = Ring(i + 1, r0, y0);
            const Vec3 c = Ring(i + 1, r1, y1), d = Ring(i, r1, y1);
            // Seen from outside, angle i+1 lies to the left of angle i.
            if (r0 > 0 && r1 > 0)
                Quad(m, a, b, c, d);
            else if (r0 > 0)
                Tri(m, a, d, b); // d == c: the apex
            else if (r1 > 0)
                Tri(m, a, d, c); // a == b: the apex
        }
    }
    const auto [rb, yb] = profile.front();
    const auto [rt, yt] = profile.back();
    for (int i = 0; i < MESH_SIDES; ++i) {
        if (rb > 0) Tri(m, {0, yb, 0}, Ring(i, rb, yb), Ring(i + 1, rb, yb));
        if (rt > 0) Tri(m, {0, yt, 0}, Ring(i + 1, rt, yt), Ring(i, rt, yt));
    }
    return m;
}

// Quarter circles of `steps` segments for the ends of spheres and capsules.
std::vector<std::pair<float, float>> Rounded(float radius, float halfStraight, int steps) {
    std::vector<std::pair<float, float>> profile;
    for (int s = 0; s <= steps; ++s) { // bottom cap, from the pole up
        const float a = -PI / 2 + (PI / 2) * static_cast<float>(s) / static_cast<float>(steps);
        profile.emplace_back(radius * std::cos(a), -halfStraight + radius * std::sin(a));
    }
    for (int s = halfStraight > 0 ? 0 : 1; s <= steps; ++s) { // top cap, up to the pole
        const float a = (PI / 2) * static_cast<float>(s) / static_cast<float>(steps);
        profile.emplace_back(radius * std::cos(a), halfStraight + radius * std::sin(a));
    }
    profile.front().first = 0;
    profile.back().first = 0;
    return profile;
}

void AddFaceNormals(MeshData& m) {
    m.normals.clear();
    for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
        const Vec3 a = m.positions[i], b = m.positions[i + 1], c = m.positions[i + 2];
        const Vec3 n = Cross(b - a, c - a).Normalized();
        m.normals.insert(m.normals.end(), {n, n, n});
    }
}

} // namespace

MeshData BuildMesh(MeshShape shape) {
    MeshData m;
    switch (shape) {
    case MeshShape::Box: m = Box(); break;
    case MeshShape::Cylinder: m = Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}); break;
    case MeshShape::Cone: m = Lathe({{0.5f, -0.5f}, {0, 0.5f}}); break;
    case MeshShape::Sphere: m = Lathe(Rounded(0.5f, 0, 3)); break;
    case MeshShape::Capsule: {
        // Two hemispheres a hair apart, so every corner knows its cap; the band between them
        // becomes the straight middle when stretched.
        m = Lathe(Rounded(0.5f, CAPSULE_GAP, 2));
        AddFaceNormals(m); // before closing the gap, while the band still has an area
        for (Vec3& p : m.positions) {
            const float side = p.y > 0 ? 1.0f : -1.0f;
            m.capSides.push_back(side);
            p.y -= side * CAPSULE_GAP;
        }
        return m;
    }
    }
    m.capSides.assign(m.positions.size(), 0.0f);
    AddFaceNormals(m);
    return m;
}

Vec3 StretchCapsule(Vec3 unit, float capSide, float widthOverHeight) {
    const float k = Clamp(widthOverHeight, 0.0f, 1.0f);
    return {unit.x, unit.y * k + capSide * 0.5f * (1 - k), unit.z};
}
