// The scene-wide manager base: lazy lookup, the missing warning, and duplicates removing
// themselves.
#include "game/foundation/SingletonBehaviour.h"

#include "tests/support/SceneTest.h"

namespace {

// Keeps the inherited creation step, and with it the duplicate check.
class Manager : public SingletonBehaviour<Manager> {};

// Declares its own creation step and so skips the duplicate check.
class OwnAwake : public SingletonBehaviour<OwnAwake> {
protected:
    void Awake() override {}
};

// The part of the duplicate error between the class name and the name of the object holding the
// first copy. It says that the class is already attached to another SceneNode, so the component
// was discarded, and then names that node. The tests match it literally, so a change to the logged
// wording must be repeated here.
const std::string kDuplicateTail =
    " は既に他のSceneNodeにアタッチされているため、コンポーネントを破棄しました. "
    "アタッチされているSceneNodeは ";

} // namespace

class SingletonTest : public SceneTest {
protected:
    // The manager is added in the build callback, so it is in place before the object's creation
    // step runs.
    SceneObject& SpawnManager(const std::string& name) {
        return Spawn(name, [](SceneObject& o) { o.AddComponent<Manager>(); });
    }
};

TEST_F(SingletonTest, MissingInstanceIsNullWithOneWarningPerRead) {
    EXPECT_EQ(Manager::Instance(engine.GetScene()), nullptr);
    EXPECT_EQ(Manager::Instance(engine.GetScene()), nullptr);
    // A miss is not remembered: two reads search twice and warn twice.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Manageris nothing"));
}

TEST_F(SingletonTest, SecondCopyDestroysItsWholeObjectAndNamesTheFirst) {
    SceneObject& first = SpawnManager("First");
    // Held by Ref because the object is freed during the test: the Ref turns empty then, where a
    // plain reference would dangle.
    Ref<SceneObject> second(Spawn("Second", [&](SceneObject& o) {
        Spawn("child", {}, &o.GetTransform());
        o.AddComponent<Manager>();
    }));
    EXPECT_TRUE(second) << "destruction completes at the end of the frame";
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Manager" + kDuplicateTail + "First です."));
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(&Manager::Instance(engine.GetScene())->GetObject(), &first);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(SingletonTest, TypeSearchOrderDecidesWhenBothAreBuiltTogether) {
    // Both objects exist before either creation step runs; the search finds the earlier one.
    SceneObject* early = nullptr;
    Spawn("Root", [&](SceneObject& root) {
        early = &Spawn("Early", {}, &root.GetTransform());
        SceneObject& late = Spawn("Late", {}, &root.GetTransform());
        // Late gets its manager first, so the outcome shows that the order of the objects decides,
        // not the order in which components were added.
        late.AddComponent<Manager>();
        early->AddComponent<Manager>();
    });
    Step();
    ASSERT_NE(Manager::Instance(engine.GetScene()), nullptr);
    EXPECT_EQ(&Manager::Instance(engine.GetScene())->GetObject(), early);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Manager" + kDuplicateTail + "Early です."));
}

TEST_F(SingletonTest, SurvivorWinsOverTheCopyInTheNewScene) {
    scene().RegisterScene("Next", [&](Scene& s) {
        s.Spawn("NewCopy", [](SceneObject& o) { o.AddComponent<Manager>(); });
    });
    SceneObject& survivor = SpawnManager("Survivor");
    scene().KeepOnSceneChange(survivor);
    scene().LoadScene("Next");
    Step(2);
    EXPECT_EQ(&Manager::Instance(engine.GetScene())->GetObject(), &survivor);
    // Only the survivor is left, so the copy took its whole object with it.
    EXPECT_EQ(scene().Objects().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Manager" + kDuplicateTail + "Survivor です."));
}

TEST_F(SingletonTest, AfterTheInstanceIsDestroyedTheNextReadFindsANewOne) {
    SceneObject& first = SpawnManager("First");
    // Read once while `first` is alive, so an instance remembered from here would show up as stale
    // in the last read.
    EXPECT_EQ(&Manager::Instance(engine.GetScene())->GetObject(), &first);
    scene().Destroy(first);
    Step();
    SceneObject& next = SpawnManager("Next");
    EXPECT_EQ(&Manager::Instance(engine.GetScene())->GetObject(), &next);
    // The new manager was not taken for a duplicate of the destroyed one.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SingletonTest, OwnCreationStepSkipsTheDuplicateCheck) {
    Spawn("A", [](SceneObject& o) { o.AddComponent<OwnAwake>(); });
    Ref<SceneObject> b(Spawn("B", [](SceneObject& o) { o.AddComponent<OwnAwake>(); }));
    Step();
    // B keeps its object although A already carries the same component type.
    EXPECT_TRUE(b);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}
