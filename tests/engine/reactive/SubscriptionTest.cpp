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

    bag.Clear();
    stream.OnNext(1);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(bag.IsDisposed());
    Subscription kept = stream.Subscribe([&] { ++count; }).AddTo(bag);

    bag.Dispose();
    bag.Dispose();
    EXPECT_TRUE(kept.IsDisposed());
    Subscription late = stream.Subscribe([&] { ++count; });
    bag.Add(std::move(late));
    stream.OnNext(1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(stream.SubscriberCount(), 0u);
}

TEST(CompositeSubscriptionTest, DestroyingTheBagEndsItsSubscriptions) {
    EventStream<int> stream;
    {
        CompositeSubscription bag;
        stream.Subscribe([] {}).AddTo(bag);
    }
    EXPECT_EQ(stream.SubscriberCount(), 0u);
}

class BoundSubscriptionTest : public SceneTest {};

TEST_F(BoundSubscriptionTest, EndsWhenTheObjectsDestructionCompletesNotBefore) {
    EventStream<int> stream;
    int count = 0;
    SceneObject& owner = SpawnRecorded("owner");
    SceneObject& child = Spawn("child", {}, &owner.GetTransform());
    Subscription byObject = stream.Subscribe([&] { ++count; }).AddTo(owner);
    Subscription byComponent = stream.Subscribe([&] { ++count; });
    byComponent.AddTo(*owner.GetComponent<Recorder>());
    CompositeSubscription bag;
    bag.AddTo(child);
    stream.Subscribe([&] { ++count; }).AddTo(bag);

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
    {
        EventStream<int> stream;
        stream.Subscribe([] {}).AddTo(owner);
        stream.First().Subscribe([] {}).AddTo(owner);
    }
    scene().Destroy(owner);
    Step();
    SUCCEED();
}
