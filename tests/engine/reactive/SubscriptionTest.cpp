// Subscriptions bound to scene objects and bags of subscriptions.
#include "tests/support/SceneTest.h"

#include "engine/reactive/Reactive.h"

TEST(CompositeSubscriptionTest, DisposesWhatItHoldsAndLaterAdditions) {
    EventStream<int> stream;
    int count = 0;
    CompositeSubscription bag;
    stream.Subscribe([&] { ++count; }).AddTo(bag);
    bag.Add(stream.Where([](int v) { return v > 0; }).Subscribe([&] { ++count; }));
    EXPECT_EQ(bag.Count(), 2u);
    stream.OnNext(1);
    EXPECT_EQ(count, 2);

    // Clear ends what the bag holds but leaves the bag open, so it can take the next subscription.
    // Dispose, further down, closes it for good.
    bag.Clear();
    stream.OnNext(1);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(bag.IsDisposed());
    Subscription kept = stream.Subscribe([&] { ++count; }).AddTo(bag);

    bag.Dispose();
    // Disposing again must do nothing.
    bag.Dispose();
    EXPECT_TRUE(kept.IsDisposed());
    Subscription late = stream.Subscribe([&] { ++count; });
    // A disposed bag ends whatever is added to it at once, so the push below reaches nobody and
    // the count stays at 2.
    bag.Add(std::move(late));
    stream.OnNext(1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(stream.SubscriberCount(), 0u);
}

TEST(CompositeSubscriptionTest, DestroyingTheBagEndsItsSubscriptions) {
    EventStream<int> stream;
    {
        CompositeSubscription bag;
        // The handle is dropped at once, so the bag's destructor is what has to end the
        // subscription.
        stream.Subscribe([] {}).AddTo(bag);
    }
    EXPECT_EQ(stream.SubscriberCount(), 0u);
}

class BoundSubscriptionTest : public SceneTest {};

TEST_F(BoundSubscriptionTest, EndsWhenTheObjectsDestructionCompletesNotBefore) {
    EventStream<int> stream;
    int count = 0;
    SceneObject& owner = SpawnRecorded("owner");
    // The child hangs under the owner's transform and goes down with it, which is how the bag
    // bound to the child gets disposed.
    SceneObject& child = Spawn("child", {}, &owner.GetTransform());
    Subscription byObject = stream.Subscribe([&] { ++count; }).AddTo(owner);
    Subscription byComponent = stream.Subscribe([&] { ++count; });
    byComponent.AddTo(*owner.GetComponent<Recorder>());
    CompositeSubscription bag;
    bag.AddTo(child);
    stream.Subscribe([&] { ++count; }).AddTo(bag);

    // Destroy only starts the destruction. The push before the next step still reaches all three
    // handlers, so the count goes from 0 to 3.
    scene().Destroy(owner);
    stream.OnNext(1);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(byObject.IsDisposed());

    Step();
    stream.OnNext(1);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(byObject.IsDisposed());
    EXPECT_TRUE(byComponent.IsDisposed());
    EXPECT_TRUE(bag.IsDisposed());
    EXPECT_EQ(stream.SubscriberCount(), 0u);
}

// A binding outliving both the stream and the handle must be harmless when the object goes.
TEST_F(BoundSubscriptionTest, BindingOutlivingStreamAndHandleIsHarmless) {
    SceneObject& owner = Spawn("owner");
    // Turns false once the object is gone, which proves below that the destruction, with its
    // callbacks, did run.
    Ref<SceneObject> gone(owner);
    int calls = 0;
    {
        EventStream<int> stream;
        stream.Subscribe([&calls] { ++calls; }).AddTo(owner);
        // First ends this subscription during the push, so its binding is already spent while the
        // other's is live until the stream goes away.
        stream.First().Subscribe([&calls] { ++calls; }).AddTo(owner);
        stream.OnNext(1);
    }
    EXPECT_EQ(calls, 2) << "both bindings were live";
    scene().Destroy(owner);
    // Destruction completes here, when the stream and both handles no longer exist. Whatever
    // remains of the bindings may not touch them.
    Step();
    EXPECT_FALSE(gone);
    Step();
    EXPECT_EQ(calls, 2);
}

// An owner that outlives its subscriptions keeps no callback for the ended ones: disposed, or
// their source gone (a value holder replaced for each round, as a per-play reward is).
TEST_F(BoundSubscriptionTest, EndedSubscriptionsLeaveNoCallbackOnALongLivedOwner) {
    SceneObject& owner = Spawn("owner");
    // The counts are compared with this baseline, so callbacks the object may have from being
    // spawned do not matter.
    const size_t before = owner.DestroyCallbackCount();
    EventStream<int> stream;
    Subscription kept = stream.Subscribe([] {}).AddTo(owner);
    // Each round ends three bindings in different ways: the source is destroyed, the subscription
    // is disposed, and the bag is destroyed. If they stayed, 100 rounds would leave 300 callbacks
    // on the owner.
    for (int round = 0; round < 100; ++round) {
        auto value = std::make_unique<ReactiveValue<int>>(round);
        value->Subscribe([] {}).AddTo(owner);
        stream.Subscribe([] {}).AddTo(owner).Dispose();
        CompositeSubscription bag;
        bag.AddTo(owner);
    }
    EXPECT_EQ(owner.DestroyCallbackCount(), before + 1) << "only the live one";

    // Removing the ended callbacks must not have taken the live one with them.
    scene().Destroy(owner);
    Step();
    EXPECT_TRUE(kept.IsDisposed()) << "the live one still ends with its owner";
}
