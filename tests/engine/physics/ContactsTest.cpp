/*
 * Checks which collision and trigger notices reach which listeners as the world is stepped, and
 * what a notice carries. Most tests spawn boxes, attach recorders with Record, step, and compare
 * contacts->Lines(), whose entries read "listener.Kind(other collider's object)". Comparing with a
 * vector pins the order of the notices too, while UnorderedElementsAre leaves it open. Notes pile
 * up in the shared contacts recorder, so a test with a second phase clears them first.
 */
#include "tests/support/PhysicsTest.h"

using ContactsTest = PhysicsTest;

TEST_F(ContactsTest, CollisionEnterReachesBothSidesWithTheirRecords) {
    SceneObject& ground = SpawnGround();
    Record(ground, "ground");
    RigidbodyDef def;
    SceneObject& saw = SpawnBox("Saw", {0, 1, 0}, {.size = {0.5f, 0.5f, 0.5f}}, &def);
    Record(saw, "saw");
    // The tooth sits below the body's own box, so it is what touches down.
    SceneObject& tooth =
        SpawnBox("Tooth", {0, 0.5f, 0}, {.size = {0.3f, 0.3f, 0.3f}}, nullptr, &saw.GetTransform());
    Record(tooth, "tooth");
    Step(60);

    // The tooth has the collider and the saw has the body, so both hear of the one touch. The
    // ground hears once, and its notice names the tooth, the collider that touched, not the saw.
    EXPECT_EQ(contacts->Lines(), (std::vector<std::string>{
                                     "ground.Collision(Tooth)",
                                     "tooth.Collision(Ground)",
                                     "saw.Collision(Ground)",
                                 }));
    ASSERT_EQ(contacts->notes.size(), 3u);
    const ContactNote& atGround = contacts->notes[0];
    EXPECT_EQ(atGround.other, tooth.GetComponent<BoxCollider>());
    EXPECT_EQ(atGround.otherBody, saw.GetComponent<Rigidbody>());
    // With a body on the other side, otherObject is the body's object; without one, as for the
    // ground below, it is the collider's own.
    EXPECT_EQ(atGround.otherObject, &saw);
    const ContactNote& atSaw = contacts->notes[2];
    EXPECT_EQ(atSaw.other, ground.GetComponent<BoxCollider>());
    EXPECT_EQ(atSaw.otherBody, nullptr);
    EXPECT_EQ(atSaw.otherObject, &ground);
    ASSERT_FALSE(atSaw.contacts.empty());
    for (const ContactPoint& p : atSaw.contacts) {
        EXPECT_NEAR(p.point.y, 0, 0.05f);
        EXPECT_GT(p.normal.y, 0.99f); // from the ground towards the saw
        // The notice went to the saw, yet thisCollider is the part of its body that really
        // touched.
        EXPECT_EQ(p.thisCollider, tooth.GetComponent<BoxCollider>());
    }
    // The same touch from the other side: normals point towards the listener, so the ground sees
    // them reversed.
    for (const ContactPoint& p : atGround.contacts) EXPECT_LT(p.normal.y, -0.99f);
}

TEST_F(ContactsTest, TriggerEnterFiresOncePerOverlapAndNeverForSolids) {
    SceneObject& ground = SpawnGround();
    Record(ground, "ground");
    // A tall trigger column standing on the ground; the box falls into it and stays inside.
    SceneObject& zone = SpawnBox("Zone", {0, 2, 0}, {.size = {3, 4, 3}, .isTrigger = true});
    Record(zone, "zone");
    RigidbodyDef def;
    SceneObject& box = SpawnBox("Box", {0, 6, 0}, {}, &def);
    Record(box, "box");
    Step(120);
    EXPECT_EQ(contacts->Lines(),
              (std::vector<std::string>{"zone.Trigger(Box)", "box.Trigger(Zone)",
                                        "ground.Collision(Box)", "box.Collision(Ground)"}));

    // Leaving and coming back is a new overlap.
    contacts->notes.clear();
    // Height 0.5 keeps the unit box resting on the ground at both places, so only the zone is left
    // and entered again. The steps in between let the old overlap end.
    box.GetTransform().SetPosition({10, 0.5f, 0});
    Step(2);
    box.GetTransform().SetPosition({0, 0.5f, 0});
    Step(2);
    EXPECT_EQ(contacts->Lines(),
              (std::vector<std::string>{"zone.Trigger(Box)", "box.Trigger(Zone)"}));
}

TEST_F(ContactsTest, TriggerTurnedSolidStopsBodiesFromTheNextStep) {
    SceneObject& slab = SpawnBox("Slab", {0, 0, 0}, {.size = {4, 0.5f, 4}, .isTrigger = true});
    RigidbodyDef def;
    SceneObject& first = SpawnBox("First", {0, 2, 0}, {}, &def);
    // 60 steps are 1.2 seconds, a free fall of about 7 units: from 2 to about -5, well under the
    // slab.
    Step(60);
    EXPECT_LT(first.GetTransform().Position().y, -1); // fell through the trigger

    slab.GetComponent<BoxCollider>()->SetTrigger(false);
    SceneObject& second = SpawnBox("Second", {0, 2, 0}, {}, &def);
    Record(second, "second");
    Step(60);
    // Half the slab's height plus half the box's: 0.25 + 0.5.
    EXPECT_NEAR(second.GetTransform().Position().y, 0.75f, 0.03f);
    EXPECT_EQ(contacts->Lines(), (std::vector<std::string>{"second.Collision(Slab)"}));
}

TEST_F(ContactsTest, DestroyedAndInactiveListenersHearNothing) {
    SceneObject& ground = SpawnGround();
    Record(ground, "ground");
    RigidbodyDef def;
    SceneObject& gone = SpawnBox("Gone", {0, 1, 0}, {}, &def);
    Record(gone, "gone");
    SceneObject& idle = SpawnBox("Idle", {3, 1, 0}, {}, &def);
    Record(idle, "idle");
    // Only the recorder goes. The box keeps its collider and still lands, so the ground hears of
    // Gone while Gone itself records nothing.
    gone.GetComponent<ContactRecorder>()->GetObject().GetScene().Destroy(
        *gone.GetComponent<ContactRecorder>());
    SceneObject& deaf = Spawn("Deaf", {}, &idle.GetTransform()); // a child, switched off
    Record(deaf, "deaf");
    deaf.SetActive(false);
    Step(60);
    EXPECT_EQ(contacts->Lines(),
              (std::vector<std::string>{"ground.Collision(Gone)", "ground.Collision(Idle)",
                                        "idle.Collision(Ground)"}));
}

TEST_F(ContactsTest, NoticesMayChangeTheWorld) {
    // A listener that breaks the box apart (a new body on the part) inside its notice.
    struct Breaker : Component {
        void OnCollisionEnter(const Collision&) override {
            // Breaking apart happens once; a later collision must not add a second body to the
            // part.
            if (broke) return;
            SceneObject& part = GetTransform().Children().front()->GetObject();
            // The new body takes the part's collider away from the box's body while the notice
            // about that body is still being delivered.
            Rigidbody& rb = part.AddComponent<Rigidbody>();
            rb.AddForce({0, 5, 0}, ForceMode::VelocityChange);
            broke = true;
        }
        bool broke = false;
    };
    SpawnGround();
    RigidbodyDef def;
    SceneObject& box = SpawnBox("Box", {0, 0.6f, 0}, {}, &def);
    // Breaker takes the first child, so the part has to be the box's first.
    SceneObject& part = SpawnBox("Part", {0, 1.6f, 0}, {}, nullptr, &box.GetTransform());
    Breaker& breaker = box.AddComponent<Breaker>();
    Step(10);
    ASSERT_TRUE(breaker.broke);
    EXPECT_NE(part.GetComponent<BoxCollider>()->AttachedRigidbody(), box.GetComponent<Rigidbody>());
    Step(5);
    // The part started at 1.6 and was falling, so it gets above 1.8 only if the push given inside
    // the notice took effect.
    EXPECT_GT(part.GetTransform().Position().y, 1.8f);
}

TEST_F(ContactsTest, NoNoticesWithinOneBodyOrBetweenBodiesThatCannotMove) {
    SceneObject& ground = SpawnGround();
    Record(ground, "ground");
    RigidbodyDef def;
    SceneObject& body = SpawnBox("Body", {0, 3, 0}, {}, &def);
    SceneObject& sensor =
        SpawnBox("Sensor", {0, 3, 0}, {.size = {2, 2, 2}, .isTrigger = true}, nullptr,
                 &body.GetTransform()); // overlaps its own body's box the whole time
    Record(sensor, "sensor");
    RigidbodyDef kinematic{.isKinematic = true};
    SceneObject& held = SpawnBox("Held", {5, 0.4f, 0}, {}, &kinematic); // sunk into the ground
    Record(held, "held");
    // 20 steps drop the body by about 0.8, and the sensor's underside starts at 2, so nothing has
    // reached the ground yet. Notices now could only come from the sensor and its own body or from
    // the held box in the ground.
    Step(20);
    EXPECT_EQ(contacts->Lines(), (std::vector<std::string>{}));
    Step(60);
    // The sensor reaches half a unit lower than the body's box, so it meets the ground first.
    EXPECT_EQ(contacts->Lines(),
              (std::vector<std::string>{"ground.Trigger(Sensor)", "sensor.Trigger(Ground)",
                                        "ground.Collision(Body)"}));
}

// A collider the game moves is met where it now is, even by a body asleep: a static one
// teleported and a kinematic one pushed along both reach a box resting on the ground.
TEST_F(ContactsTest, MovedStaticAndKinematicCollidersMeetASleepingBody) {
    SpawnGround();
    RigidbodyDef dynamic;
    RigidbodyDef kinematic{.isKinematic = true};
    // One setup run side by side, far enough apart in z that the lanes never touch. A null
    // moverBody makes the mover static.
    struct Lane {
        const char* name;
        float z;
        const RigidbodyDef* moverBody;
        SceneObject* box = nullptr;
        SceneObject* mover = nullptr;
    };
    Lane lanes[] = {{"static", -10, nullptr}, {"kinematic", 10, &kinematic}};
    for (Lane& lane : lanes) {
        lane.box = &SpawnBox(std::string("Box") + lane.name, {0, 0.5f, lane.z}, {}, &dynamic);
        Record(*lane.box, lane.name);
        lane.mover =
            &SpawnBox(std::string("Mover") + lane.name, {8, 0.5f, lane.z}, {}, lane.moverBody);
    }
    // Long enough for the boxes to settle and fall asleep, which the next line insists on, as the
    // test means nothing with a body awake.
    Step(200);
    for (Lane& lane : lanes) ASSERT_TRUE(lane.box->GetComponent<Rigidbody>()->IsSleeping());
    contacts->notes.clear();

    // Two unit boxes touch when their centres are 1 apart. The static mover waits at 8 for 20
    // steps, then jumps to 0.9, an overlap of 0.1. The kinematic one slides 0.2 a step and passes
    // 1 after i = 35.
    for (int i = 0; i < 40; ++i) {
        lanes[0].mover->GetTransform().SetPosition({i < 20 ? 8 : 0.9f, 0.5f, lanes[0].z});
        lanes[1].mover->GetTransform().SetPosition({8 - 0.2f * i, 0.5f, lanes[1].z});
        Step();
    }
    EXPECT_THAT(contacts->Lines(),
                ::testing::UnorderedElementsAre("static.Collision(Moverstatic)",
                                                "kinematic.Collision(Moverkinematic)"));
}

// A static collider changed otherwise than by writing its own position is met as well: moved
// with its parent, turned into the box, grown into it.
TEST_F(ContactsTest, StaticCollidersMovedTurnedOrGrownMeetASleepingBody) {
    SpawnGround();
    RigidbodyDef dynamic;
    struct Lane {
        const char* name;
        float z;
        bool held; // under a static holder whose own box is far above
        Vec3 moverAt;
        BoxColliderDef moverBox;
        // A plain function pointer, so the lambdas capture nothing and reach all they change
        // through the mover.
        void (*change)(SceneObject& mover);
        SceneObject* box = nullptr;
        SceneObject* mover = nullptr;
    };
    // Each mover starts clear of its box, whose side is at x = 0.5. The turned one stands at 1.2,
    // only 0.2 wide; a quarter turn lays its length of 3 along x, so it reaches to 1.2 - 1.5 =
    // -0.3.
    Lane lanes[] = {
        {"parent",
         -10,
         true,
         {8, 0.5f, -10},
         {},
         [](SceneObject& m) {
             // The holder goes from 0 to -7.1 and takes the mover from 8 to 0.9, an overlap of
             // 0.1.
             m.GetTransform().Parent()->SetPosition({-7.1f, 0.5f, -10});
         }},
        {"turned",
         0,
         false,
         {1.2f, 0.5f, 0},
         {.size = {0.2f, 0.2f, 3}},
         [](SceneObject& m) { m.GetTransform().SetRotation(Quat::AngleAxis(90, Vec3::Up())); }},
        {"grown",
         10,
         false,
         {2, 0.5f, 10},
         {},
         [](SceneObject& m) {
             // Half of 3.2 is 1.6, so the near side moves from 1.5 to 0.4, just inside the box.
             m.GetComponent<BoxCollider>()->SetSize({3.2f, 1, 1});
         }},
    };
    for (Lane& lane : lanes) {
        lane.box = &SpawnBox(std::string("Box") + lane.name, {0, 0.5f, lane.z}, {}, &dynamic);
        Record(*lane.box, lane.name);
        Transform* holder = nullptr;
        if (lane.held)
            holder = &SpawnBox("Holder", {0, 0.5f, lane.z}, {.center = {0, 40, 0}}).GetTransform();
        lane.mover = &SpawnBox(std::string("Mover") + lane.name, lane.moverAt, lane.moverBox,
                               nullptr, holder);
    }
    Step(200);
    for (Lane& lane : lanes) ASSERT_TRUE(lane.box->GetComponent<Rigidbody>()->IsSleeping());
    contacts->notes.clear();

    for (Lane& lane : lanes) lane.change(*lane.mover);
    Step(20);
    EXPECT_THAT(contacts->Lines(), ::testing::UnorderedElementsAre("parent.Collision(Moverparent)",
                                                                   "turned.Collision(Moverturned)",
                                                                   "grown.Collision(Movergrown)"));
}

// A body asleep keeps meeting what comes to it through its trigger: a static collider put into
// the trigger and a box that falls into it, while the trigger and the ground stay still.
TEST_F(ContactsTest, ASleepingBodysTriggerMeetsWhatComesIntoIt) {
    SpawnGround();
    RigidbodyDef dynamic;
    SceneObject& prop = SpawnBox("Prop", {0, 0.5f, 0}, {}, &dynamic);
    // The trigger belongs to the prop's body and reaches to x = 2 either way, while the prop's own
    // box ends at 0.5. What arrives at 1.5 therefore meets the trigger alone.
    SceneObject& zone = SpawnBox("Zone", {0, 0.5f, 0}, {.size = {4, 1, 4}, .isTrigger = true},
                                 nullptr, &prop.GetTransform());
    Record(zone, "zone");
    SceneObject& post = SpawnBox("Post", {0, 0.5f, 20}, {.size = {0.2f, 1, 0.2f}});
    Step(200);
    ASSERT_TRUE(prop.GetComponent<Rigidbody>()->IsSleeping());
    contacts->notes.clear();

    post.GetTransform().SetPosition({1.5f, 0.5f, 0});
    Step(2);
    EXPECT_EQ(contacts->Lines(), (std::vector<std::string>{"zone.Trigger(Post)"}));
    // The post must not have woken the prop, or the second half would no longer test a sleeping
    // body.
    ASSERT_TRUE(prop.GetComponent<Rigidbody>()->IsSleeping());
    contacts->notes.clear();

    // Its underside starts at 2.85 and the trigger's top is at 1, a fall of about 0.6 seconds, so
    // 60 steps are plenty.
    SpawnBox("Drop", {-1.5f, 3, 0}, {.size = {0.3f, 0.3f, 0.3f}}, &dynamic);
    Step(60);
    EXPECT_EQ(contacts->Lines(), (std::vector<std::string>{"zone.Trigger(Drop)"}));
}
