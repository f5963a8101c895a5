// The procedural shapes: closed, facing outwards (culling depends on it), filling the unit box,
// and capsules that keep round caps when stretched; a mesh renderer's matrix follows its pose.
#include "engine/render/Mesh.h"
#include "tests/support/SceneTest.h"

#include <map>
#include <tuple>

namespace {

// One shape to test, with the name that labels its run and its failure messages.
struct ShapeCase {
    MeshShape shape;
    const char* name;
};

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, AreClosedOutwardFacingAndFillTheUnitBox) {
    const MeshData m = BuildMesh(GetParam().shape);
    ASSERT_GT(m.TriangleCount(), 0);
    ASSERT_EQ(m.positions.size() % 3, 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    // The three arrays run in parallel, one entry per corner, and each three corners make a
    // triangle; there is no index list. The loops below rely on these sizes.
    ASSERT_EQ(m.capSides.size(), m.positions.size());

    // Both start beyond the opposite side of the unit box, so the first corner replaces them.
    Vec3 lo{1, 1, 1}, hi{-1, -1, -1};
    for (const Vec3& p : m.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    EXPECT_NEAR(lo.y, -0.5f, 1e-4f);
    EXPECT_NEAR(hi.y, 0.5f, 1e-4f);
    // Looser than for y, because a round side made of flat facets need not have a corner exactly
    // on the x or z axis. A ring of 16 corners straddling the axis would reach only 0.5 *
    // cos(11.25 degrees) = 0.490.
    for (float v : {lo.x, lo.z}) EXPECT_NEAR(v, -0.5f, 0.02f);
    for (float v : {hi.x, hi.z}) EXPECT_NEAR(v, 0.5f, 0.02f);

    // Every edge is met once in each direction: no holes, no flipped neighbour.
    auto key = [](Vec3 p) {
        // Neighbouring triangles hold their own copies of a shared corner, so corners are matched
        // by position, rounded to 1/10000: 0.49999 and 0.5 both give 5000.
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                               std::lround(p.z * 1e4f));
    };
    std::map<std::pair<decltype(key({})), decltype(key({}))>, int> edges;
    for (size_t t = 0; t < m.positions.size(); t += 3) {
        const Vec3 a = m.positions[t], b = m.positions[t + 1], c = m.positions[t + 2];
        const Vec3 n = Cross(b - a, c - a);
        // A triangle without area has no usable normal, and leaving it out also keeps its edges
        // out of the count.
        if (n.SqrLength() < 1e-12f) continue; // a capsule's closed-up middle band
        // Convex shapes round the origin: each face's normal points away from the centre.
        EXPECT_GT(Dot(n, (a + b + c) / 3), 0) << GetParam().name << " triangle " << t / 3;
        // The stored normal must lie within about 2.6 degrees of the one the winding gives, so
        // lighting and culling agree on which side is out.
        EXPECT_GT(Dot(m.normals[t], n.Normalized()), 0.999f);
        // Edges are counted with their direction. Two neighbours wound alike walk their shared
        // edge in opposite directions; a flipped one would walk it the same way and leave no
        // reverse entry.
        for (auto [p, q] : {std::pair{a, b}, {b, c}, {c, a}}) ++edges[{key(p), key(q)}];
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        ASSERT_NE(reverse, edges.end()) << GetParam().name << ": an open edge";
        EXPECT_EQ(count, reverse->second) << GetParam().name;
    }
}

// The last argument makes the shape's name the end of the test's name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, MeshShapes,
                         ::testing::Values(ShapeCase{MeshShape::Box, "box"},
                                           ShapeCase{MeshShape::Cylinder, "cylinder"},
                                           ShapeCase{MeshShape::Cone, "cone"},
                                           ShapeCase{MeshShape::Sphere, "sphere"},
                                           ShapeCase{MeshShape::Capsule, "capsule"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshCapsule, StretchedCapsKeepTheirRadius) {
    // A capsule of width 1 and height 4: every corner lies at radius 0.5 (times the scale)
    // from the segment between the caps' centres, at y = +-1.5.
    const float width = 1, height = 4;
    const MeshData m = BuildMesh(MeshShape::Capsule);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        // The result is still in unit space; the scaling comes after it. Scaled without this step,
        // a corner at (0.354, 0.354, 0) would land at y = 1.414, only 0.354 from the axis, and the
        // caps would turn into long ellipses.
        const Vec3 unit = StretchCapsule(m.positions[i], m.capSides[i], width / height);
        const Vec3 world{unit.x * width, unit.y * height, unit.z * width};
        // Clamping finds the nearest point of the segment: the tip at y = 2 is measured from 1.5,
        // a corner on the straight side from its own height.
        const float axisY = Clamp(world.y, -1.5f, 1.5f);
        EXPECT_NEAR(Distance(world, {0, axisY, 0}), 0.5f, 0.02f) << i;
    }
}

class MeshRendererPose : public SceneTest {};

TEST_F(MeshRendererPose, MatrixPlacesTheUnitShapeAtTheObjectsWorldPose) {
    SceneObject& parent = Spawn("Parent");
    parent.GetTransform().SetPosition({10, 2, -3});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& child = Spawn("Child", {}, &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1, 0, 0});
    MeshRenderer& mesh = child.AddComponent<MeshRenderer>(
        MeshRendererDef{.size = {1, 2, 3}, .center = {0, 1, 0}, .rotation = {0, 0, 90}});

    // Three rows of four, with the translation in the last column: entries 3, 7 and 11.
    float rows[12];
    mesh.WorldMatrix(rows);
    auto apply = [&](Vec3 p) {
        return Vec3{rows[0] * p.x + rows[1] * p.y + rows[2] * p.z + rows[3],
                    rows[4] * p.x + rows[5] * p.y + rows[6] * p.z + rows[7],
                    rows[8] * p.x + rows[9] * p.y + rows[10] * p.z + rows[11]};
    };
    const Transform& t = child.GetTransform();
    const Quat local = Quat::Euler({0, 0, 90});
    for (Vec3 corner : {Vec3{0.5f, 0.5f, 0.5f}, Vec3{-0.5f, 0.5f, -0.5f}, Vec3{0, -0.5f, 0}}) {
        // The order matters: size, then the mesh's own rotation, then its centre, then the
        // object's pose with its parent's. For (0, -0.5, 0) that gives (0, -1, 0), (1, 0, 0), (1,
        // 1, 0) and, in the world, (10, 4, -7).
        const Vec3 expected = t.TransformPoint(Vec3{0, 1, 0} + local * Scale(corner, {1, 2, 3}));
        const Vec3 got = apply(corner);
        EXPECT_NEAR(got.x, expected.x, 1e-4f);
        EXPECT_NEAR(got.y, expected.y, 1e-4f);
        EXPECT_NEAR(got.z, expected.z, 1e-4f);
    }
}

} // namespace
