// The endless course: ground and props wherever a throw goes, the same course for the same
// seed, props and ground that hold at 10 km/s, and a bounded world over a 50 km flight.
#include "game/world/Course.h"

#include "engine/core/Camera.h"
#include "engine/core/Time.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/feedback/TargetFollowCamera.h"
#include "game/world/Ground.h"
#include "tests/game/world/WorldScene.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {
// 10 km/s on the course's scale of 4 units to the metre.
constexpr float TEN_KM_S = 40000;

class CourseTest : public WorldScene {
protected:
    CourseTest() {
        tile = Prefab("GroundTile", [](SceneObject& o) {
            o.AddComponent<BoxCollider>(
                BoxColliderDef{.center = {0, -2, 0}, .size = {120, 4, Course::TILE}});
            o.AddComponent<Ground>();
        });
        post = Prefab("Post", [this](SceneObject& o) {
            o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
            o.AddComponent<BoxCollider>(BoxColliderDef{.center = {0, 1.5f, 0}, .size = {2, 3, 1}});
            o.AddComponent<Obstruction>()._explosionEff = burst;
        });
        crate = Prefab("FloatingCrate", [this](SceneObject& o) {
            o.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
            ObstructionFirm& firm = o.AddComponent<ObstructionFirm>();
            firm._explosionEff = burst;
            Scene& s = o.GetScene();
            firm._normalRoot = s.Spawn(
                "Normal",
                [](SceneObject& n) {
                    n.AddComponent<BoxCollider>(BoxColliderDef{.size = {4, 4, 4}});
                },
                &o.GetTransform());
            SceneObject& crashed = s.Spawn("Crashed", {}, &o.GetTransform());
            firm._crashedRoot = crashed;
            s.Spawn(
                "Piece",
                [](SceneObject& p) {
                    p.AddComponent<Rigidbody>(RigidbodyDef{.useGravity = false});
                    p.AddComponent<BoxCollider>(BoxColliderDef{.size = {4, 4, 4}});
                },
                &crashed.GetTransform());
        });
        fan = Prefab("Fan", {});

        SceneObject& cameras = Spawn("Cameras");
        Camera& main =
            *Spawn(
                 "Main", [](SceneObject& o) { o.AddComponent<Camera>(); }, &cameras.GetTransform())
                 .GetComponent<Camera>();
        Camera& chase = *Spawn(
                             "Chase",
                             [](SceneObject& o) {
                                 o.GetTransform().SetLocalPosition({-5, 6, -16});
                                 o.AddComponent<Camera>();
                             },
                             &cameras.GetTransform())
                             .GetComponent<Camera>();
        follow = Spawn("Follow", [&](SceneObject& o) {
                     TargetFollowCamera& f = o.AddComponent<TargetFollowCamera>();
                     f._mainCamera = main;
                     f._weaponCamera = chase;
                 }).GetComponent<TargetFollowCamera>();
    }

    Template Prefab(std::string name, Recipe recipe) {
        return scene().MakeTemplate(std::move(name), std::move(recipe), &templates->GetTransform(),
                                    true);
    }

    Course& SpawnCourse(uint32_t seed) {
        return *Spawn("Stage", [&](SceneObject& o) {
                    Course& c = o.AddComponent<Course>();
                    c._groundTile = tile;
                    c._groundProps = {post, crate};
                    c._airProps = {crate, post};
                    c._spectators = {fan};
                    c._followCamera = follow;
                    c._seed = seed;
                }).GetComponent<Course>();
    }

    // A weapon on its way, with the camera chasing it.
    ProbeWeapon& Fly(Vec3 at, Vec3 velocity) {
        ProbeWeapon& weapon = SpawnWeapon(at, velocity);
        weapon.Rb()->SetContinuous(true);
        follow->FollowWeapon(weapon.GetObject());
        return weapon;
    }

    // Every prop, fan and tile of the course, by name and place to the centimetre.
    static void AddLayout(const Transform& t, std::set<std::string>& out) {
        for (const Transform* c : t.Children()) {
            const SceneObject& o = c->GetObject();
            if (o.IsDestroyed()) continue;
            const std::string& name = o.Name();
            if (name == "Post" || name == "FloatingCrate" || name == "Fan" ||
                name == "GroundTile") {
                const Vec3 p = o.GetTransform().Position();
                char line[128];
                std::snprintf(line, sizeof line, "%s %.2f %.2f %.2f", name.c_str(), p.x, p.y, p.z);
                out.insert(line);
            } else {
                AddLayout(*c, out);
            }
        }
    }

    int LiveObjects() {
        int n = 0;
        for (const auto& o : scene().Objects()) n += o->IsDestroyed() ? 0 : 1;
        return n;
    }

    Template tile, post, crate, fan;
    Ref<TargetFollowCamera> follow;
};
} // namespace

TEST_F(CourseTest, GroundAndPropsGoOnUnderAThrowFarPastWhereTheOldGroundEnded) {
    Course& course = SpawnCourse(1);
    Step();
    // 30 km out, low and coming down.
    ProbeWeapon& weapon = Fly({0, 3, 120000}, {0, -2, 60});
    Step(2);
    const Vec3 at = weapon.GetTransform().Position();
    bool ground = false;
    int propsAhead = 0;
    for (Collider* c : course.GetObject().GetComponentsInChildren<Collider>()) {
        const Bounds b = c->GetBounds();
        if (c->GetComponent<Ground>() && b.Min().z <= at.z && b.Max().z >= at.z)
            ground = std::abs(b.Max().y) < 1e-3f;
    }
    for (Obstruction* o : course.GetObject().GetComponentsInChildren<Obstruction>()) {
        const float z = o->GetTransform().Position().z;
        propsAhead += z > at.z && z < at.z + 320 ? 1 : 0;
    }
    EXPECT_TRUE(ground) << "a tile with its top at y = 0 under the weapon";
    EXPECT_GE(propsAhead, 2) << "standing props ahead of it";

    ASSERT_TRUE(StepUntil(
        [&] {
            for (const auto& r : weapon.reports)
                if (r.other->GetComponent<Ground>()) return true;
            return false;
        },
        300))
        << "it comes down on the ground there";
    Step(30);
    EXPECT_GT(weapon.GetTransform().Position().y, -0.5f);
}

TEST_F(CourseTest, TheSameSeedGivesTheSameCourseAndAnotherSeedAnother) {
    // The same flight each time: low past the standing props, then up among the floating ones.
    auto fly = [&](uint32_t seed) {
        follow->_mainCamera->GetTransform().SetPosition({0, 10, -16});
        Course& course = SpawnCourse(seed);
        Step();
        ProbeWeapon& weapon = Fly({0, 4, 0}, {0, 12, 400});
        std::set<std::string> seen;
        for (int i = 0; i < 150; ++i) {
            Step();
            AddLayout(course.GetTransform(), seen);
        }
        EXPECT_GT(course.LiveAirProps(), 0u) << "seed " << seed;
        scene().Destroy(course.GetObject());
        scene().Destroy(weapon.GetObject());
        Step();
        return seen;
    };
    const std::set<std::string> first = fly(7);
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(fly(7), first);
    EXPECT_NE(fly(8), first);
}

TEST_F(CourseTest, PropsBreakAndTheGroundHoldsAtTenKilometresASecond) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "one model" : "two models");
        Ref<SceneObject> prop = kind == 0 ? Ref<SceneObject>(SpawnObstruction().GetObject())
                                          : Ref<SceneObject>(SpawnFirm().GetObject());
        ProbeWeapon& weapon = Fly({0, 0, -1000}, {0, 0, TEN_KM_S});
        Step(3);
        const bool crashed = kind == 0 ? prop->GetComponent<Obstruction>()->IsCrashed()
                                       : prop->GetComponent<ObstructionFirm>()->IsCrashed();
        EXPECT_TRUE(crashed);
        EXPECT_EQ(weapon.reports.size(), 1u);
        scene().Destroy(*prop);
        scene().Destroy(weapon.GetObject());
        Step();
    }

    Ground& ground = SpawnGround().AddComponent<Ground>();
    ProbeWeapon& weapon = Fly({0, 400, -400}, Vec3{0, -1, 1}.Normalized() * TEN_KM_S);
    Step(3);
    ASSERT_FALSE(weapon.reports.empty());
    EXPECT_EQ(weapon.reports[0].other, ground.GetComponent<Collider>());
    EXPECT_GT(weapon.GetTransform().Position().y, -0.5f) << "not through the ground";
}

TEST_F(CourseTest, AFiftyKilometreFlightKeepsTheWorldBounded) {
    Course& course = SpawnCourse(3);
    Step();
    // Low enough for the standing props, high enough for the floating ones in turn.
    ProbeWeapon& weapon = Fly({0, 2, 0}, {0, 4, TEN_KM_S});
    int early = 0, late = 0, brokenEarly = 0;
    // Along the course as built: the world moves back on the way.
    auto along = [&] { return weapon.GetTransform().Position().z + scene().OriginOffset().z; };
    while (along() < 200000) {
        Step();
        const bool first = along() < 40000;
        int& most = first ? early : late;
        most = std::max(most, LiveObjects());
        if (first) brokenEarly = course.BrokenCount();
    }
    std::printf("live objects: %d in the first 10 km, %d after; broken %d then %d\n", early, late,
                brokenEarly, course.BrokenCount());
    EXPECT_LT(early, 4000);
    EXPECT_LE(late, early + early / 4) << "no more live objects 50 km out than in the first 10";
    EXPECT_GT(brokenEarly, 0) << "standing props met low";
    EXPECT_GT(course.BrokenCount(), brokenEarly) << "floating props met high";
    EXPECT_GT(scene().OriginOffset().z, 0) << "the world moved back";
    EXPECT_LT(weapon.GetTransform().Position().z, 2 * 65536);
}

// A flight to 600 km along a path known exactly: steps of 1/64 s at 40,960 units/s move it 640
// units a step, so only where it started (a fraction past the start marker) can be lost. Far
// out a float keeps whole quarter-units there, so without the world moving back the measure
// would be off by up to 3 cm; with it, it holds to the millimetre, and the weapon still meets
// the ground and props out there.
TEST_F(CourseTest, AFlightFarPastAHundredKilometresMeasuresToTheCentimetre) {
    engine.GetTime().SetFixedStep(1.0f / 64); // the test's own engine: nothing to restore
    SceneObject& start = Spawn("Start", [](SceneObject& o) {
        o.GetTransform().SetPosition({0, 0, 0.3f});
    });
    DistanceMeasure& measure = Spawn("Measure").AddComponent<DistanceMeasure>();
    measure._startPos = start;
    Course& course = SpawnCourse(2);
    course._airProps.clear(); // nothing in the way up there
    Step();
    constexpr float SPEED = 40960;
    ProbeWeapon& weapon = Fly({0, 300, 0.6f}, {0, 0, SPEED});
    weapon.Rb()->SetDrag(0);
    measure.StartMeasuring(weapon.GetObject(), [](double) {});
    auto steps = [&] {
        return std::lround((weapon.GetTransform().Position().z + scene().OriginOffset().z - 0.6) /
                           640);
    };
    while (steps() * 640.0 < 2.4e6) Step();
    const double exact = (0.6 - 0.3 + 640.0 * static_cast<double>(steps())) / 4;
    EXPECT_NEAR(measure.Distance(), exact, 0.01) << "metres, after " << steps() << " steps";
    EXPECT_GT(scene().OriginOffset().z, 2e6);

    // Down onto the course there: a standing prop breaks, and it ends on the ground's top.
    weapon.Rb()->SetVelocity({0, -40, 200});
    weapon.GetTransform().SetPosition(weapon.GetTransform().Position() + Vec3{0, -296, 0});
    ASSERT_TRUE(StepUntil(
        [&] {
            for (const auto& r : weapon.reports)
                if (r.other->GetComponent<Ground>()) return true;
            return false;
        },
        600))
        << "it comes down on the ground there";
    Step(60);
    EXPECT_GT(weapon.GetTransform().Position().y, -0.5f);
    EXPECT_GT(course.BrokenCount(), 0) << "props out there still break";
}

TEST_F(CourseTest, AFrameBuildsNoMoreAtTheLaunchCapThanTheFlightCanMeet) {
    constexpr float LAUNCH_CAP = 1e6f;
    struct Case {
        const char* what;
        Vec3 at, velocity;
        uint64_t mostPerFrame;
    };
    // High up, what the camera passes within a frame is not built (at most the odd tile as the
    // camera settles); low, at most the stretches and tiles of one window ahead of the weapon.
    for (const Case& c : {Case{"high", {0, 2000, 0}, {0, 0, LAUNCH_CAP}, 1},
                          Case{"low", {0, 3, 0}, {0, 0, LAUNCH_CAP}, 12 + 24}}) {
        SCOPED_TRACE(c.what);
        Course& course = SpawnCourse(5);
        Step();
        ProbeWeapon& weapon = Fly(c.at, c.velocity);
        Step(5); // the camera catches up
        const uint64_t before = course.PiecesBuilt();
        Step(30);
        EXPECT_LE(course.PiecesBuilt() - before, 30 * c.mostPerFrame);
        EXPECT_LE(course.LiveStretches(), 12u + 5u);
        scene().Destroy(course.GetObject());
        scene().Destroy(weapon.GetObject());
        Step();
    }
}
