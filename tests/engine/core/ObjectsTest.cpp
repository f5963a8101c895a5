// Templates, the type search, scenes loaded by name, handles and the dispatcher.
#include "tests/support/SceneTest.h"

#include <thread>

using ::testing::ElementsAre;

namespace {

// Points at a child of its own object, and at something outside it.
class Linker : public Component {
public:
    // Instantiating a template redirects a reference like this to the matching object inside the
    // copy, while one that leads outside the template keeps its target.
    Ref<SceneObject> inner;
    Ref<SceneObject> outer;
};

class Marker : public Component {};

// A base with a final kind below it, and a final kind beside it: the type search by a final
// type compares the exact type, by any other type it casts.
class Part : public Component {};
class EndPart final : public Part {};
class Lone final : public Component {};

// What the search must give: every live component the cast accepts, in order.
template <class T>
std::vector<T*> CastAccepted(const SceneObject& o) {
    // Serves as the plain reference result: a cast on each component in holding order, leaving out
    // those whose destruction has been asked.
    std::vector<T*> out;
    for (auto& c : o.Components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) out.push_back(t);
    return out;
}

} // namespace

class ObjectsTest : public SceneTest {};

TEST_F(ObjectsTest, InstantiatedCopyIsFreshAndItsInnerReferencesPointIntoIt) {
    SceneObject& outside = Spawn("outside");
    Template t = scene().MakeTemplate("thing", [&](SceneObject& o) {
        // Parented to the template object during setup, the part belongs to the template and is
        // copied along with it.
        SceneObject& part = Spawn("part", {}, &o.GetTransform());
        auto& l = o.AddComponent<Linker>();
        l.inner = part;
        l.outer = outside;
    });
    ASSERT_TRUE(t.object);
    EXPECT_FALSE(t.object->ActiveSelf());

    SceneObject& copy = scene().Instantiate(t);
    EXPECT_FALSE(copy.ActiveSelf()) << "a copy of an inactive template is inactive";
    auto* l = copy.GetComponent<Linker>();
    ASSERT_NE(l, nullptr);
    // The copied reference leads to a child of the copy, and the next check shows that it is not
    // the template's own part.
    EXPECT_EQ(l->inner->GetTransform().Parent(), &copy.GetTransform());
    EXPECT_NE(l->inner.Get(), t.object->GetComponent<Linker>()->inner.Get());
    EXPECT_EQ(l->outer.Get(), &outside);

    // The copy takes over the template's active flag, so switching the template on makes later
    // copies start active.
    t.object->SetActive(true);
    SceneObject& parent = Spawn("parent");
    SceneObject& active = scene().Instantiate(t, &parent.GetTransform());
    EXPECT_TRUE(active.ActiveSelf());
    EXPECT_EQ(active.GetTransform().Parent(), &parent.GetTransform());
}

TEST_F(ObjectsTest, FindFirstActiveSkipsInactiveAndDestroyed) {
    Spawn("off", [](SceneObject& o) {
        o.AddComponent<Marker>();
        o.SetActive(false);
    });
    SceneObject& first = Spawn("first", [](SceneObject& o) { o.AddComponent<Marker>(); });
    SceneObject& second = Spawn("second", [](SceneObject& o) { o.AddComponent<Marker>(); });
    // The search follows creation order: the inactive object was made earliest and is passed over,
    // and the older of the two active ones wins.
    EXPECT_EQ(&scene().FindFirstActive<Marker>()->GetObject(), &first);
    scene().Destroy(first);
    EXPECT_EQ(&scene().FindFirstActive<Marker>()->GetObject(), &second)
        << "a requested destruction already hides the component";
    scene().Destroy(second);
    Step();
    EXPECT_EQ(scene().FindFirstActive<Marker>(), nullptr);
}

TEST_F(ObjectsTest, TypeSearchFindsWhatTheCastAcceptsForFinalAndOtherTypes) {
    SceneObject& o = Spawn("parts", [](SceneObject& s) {
        s.AddComponent<Part>();
        s.AddComponent<Lone>();
        s.AddComponent<EndPart>();
        s.AddComponent<Marker>();
        s.AddComponent<EndPart>();
    });
    // Leaves the Part and the second EndPart as the live matches for Part. The doomed one stays in
    // the object's list until the step below, so the check runs both while it is held and after it
    // is gone.
    scene().Destroy(*o.GetComponent<EndPart>()); // the first EndPart: asked, still held
    // Compares pointers and their order, not just counts. The front() calls need at least one live
    // EndPart and one Marker, which the second EndPart and the untouched Marker provide.
    auto check = [&](const char* when) {
        EXPECT_EQ(o.GetComponentsInChildren<Part>(), CastAccepted<Part>(o)) << when;
        EXPECT_EQ(o.GetComponentsInChildren<EndPart>(), CastAccepted<EndPart>(o)) << when;
        EXPECT_EQ(o.GetComponentsInChildren<Lone>(), CastAccepted<Lone>(o)) << when;
        EXPECT_EQ(o.GetComponent<const EndPart>(), CastAccepted<const EndPart>(o).front()) << when;
        EXPECT_EQ(o.GetComponent<Marker>(), CastAccepted<Marker>(o).front()) << when;
    };
    check("a destruction asked");
    EXPECT_EQ(o.GetComponentsInChildren<Part>().size(), 2u) << "the base and the live EndPart";
    Step();
    check("the destruction done");
}

TEST_F(ObjectsTest, SceneLoadReplacesObjectsAtTheEndOfTheFrameKeepingSurvivors) {
    scene().RegisterScene("Next", [&](Scene& s) { s.Spawn("fresh"); });
    SceneObject& keeper = SpawnRecorded("keeper");
    SceneObject& child = Spawn("child", {}, &keeper.GetTransform());
    Ref<SceneObject> gone(SpawnRecorded("gone"));
    scene().KeepOnSceneChange(child); // marks its whole tree
    // Only a request: the old objects live on until the end of the next frame, when unmarked ones
    // go and the registered builder fills the scene.
    scene().LoadScene("Next");
    EXPECT_TRUE(gone);
    Step();
    EXPECT_FALSE(gone);
    EXPECT_EQ(scene().Name(), "Next");
    std::vector<std::string> names;
    for (auto& o : scene().Objects()) names.push_back(o->Name());
    // Survivors keep their order and come before the objects of the new scene. The keeper is here
    // because marking its child marked the root too.
    EXPECT_THAT(names, ElementsAre("keeper", "child", "fresh"));

    // An unknown name is reported as an error during the frame, and the scene keeps its current
    // name.
    scene().LoadScene("Nowhere");
    Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LoadScene: no scene named \"Nowhere\""));
    EXPECT_EQ(scene().Name(), "Next");
}

TEST_F(ObjectsTest, HandlesReadMissingOnceTheTargetIsGoneEvenIfTheSlotIsReused) {
    Ref<SceneObject> a(Spawn("a"));
    Ref<SceneObject> null;
    EXPECT_TRUE(null == nullptr);
    scene().Destroy(*a);
    Step();
    EXPECT_TRUE(a == nullptr);
    // New objects may take over the freed slot. A handle also carries the slot's generation, so
    // the old one must still read as missing and not name a newcomer.
    for (int i = 0; i < 8; ++i) Spawn("reuse");
    EXPECT_TRUE(a == nullptr);
    EXPECT_EQ(a.Get(), nullptr);
}

TEST_F(ObjectsTest, DestroyCallbacksRunOnceWhenDestructionCompletes) {
    SceneObject& o = Spawn("o");
    int calls = 0;
    o.AddDestroyCallback([&] { ++calls; });
    scene().Destroy(o);
    // The repeated request is harmless: the callback waits for the destruction to complete and
    // then runs a single time.
    scene().Destroy(o);
    EXPECT_EQ(calls, 0);
    Step(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(ObjectsTest, DispatcherRunsWorkFromOtherThreadsOnTheNextFrameInOrder) {
    std::vector<int> seen;
    // The worker thread only posts. The actions that touch the vector run inside Step on the
    // test's own thread, so the vector needs no lock, and joining first ensures that all 100 are
    // queued.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            engine.GetDispatcher().Post([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(seen.empty());
    Step();
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // Work posted while draining waits for the following frame.
    engine.GetDispatcher().Post([&] { engine.GetDispatcher().Post([&] { seen.push_back(-1); }); });
    // The first frame runs the outer action, which queues the inner one, so the count stays at
    // 100. The second frame appends the -1.
    Step();
    EXPECT_EQ(seen.size(), 100u);
    Step();
    EXPECT_EQ(seen.back(), -1);
}
