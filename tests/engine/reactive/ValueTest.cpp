// Reactive values and event streams: who is told what, in which order, and what survives
// subscribing, disposing or destroying in the middle of a delivery.
#include "engine/reactive/Reactive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ReactiveValueTest, StartsAtDefaultAndNewSubscriberGetsCurrentValueAtOnce) {
    ReactiveValue<int> counter;
    ReactiveValue<float> rate;
    ReactiveValue<std::string> label;
    EXPECT_EQ(counter.Value(), 0);
    EXPECT_EQ(rate.Value(), 0.0f);
    EXPECT_EQ(label.Value(), "");

    std::vector<int> seen;
    // The handler runs inside Subscribe itself, so seen already holds 0 before any SetValue. What
    // the handler touches must therefore be ready before subscribing.
    counter.Subscribe([&](int v) { seen.push_back(v); });
    EXPECT_THAT(seen, ElementsAre(0));
    counter.SetValue(7);
    std::vector<int> late;
    // A late subscriber is given only the value held now, 7, and not the 0 that came before it.
    counter.Subscribe([&](int v) { late.push_back(v); });
    EXPECT_THAT(late, ElementsAre(7));
}

TEST(ReactiveValueTest, EqualSetNotifiesNobodyDifferentSetNotifiesAllInOrder) {
    ReactiveValue<std::string> label{"a"};
    std::vector<std::string> calls;
    label.Subscribe([&](const std::string& v) { calls.push_back("1:" + v); });
    label.Subscribe([&](const std::string& v) { calls.push_back("2:" + v); });
    // A handler may take no parameter: it is told that the value changed, but not what it became.
    label.Subscribe([&] { calls.push_back("3"); });
    // Subscribing has already delivered "a" to all three handlers, so the log is emptied to leave
    // only what SetValue causes.
    calls.clear();

    label.SetValue("a");
    EXPECT_THAT(calls, IsEmpty());
    label.SetValue("b");
    EXPECT_THAT(calls, ElementsAre("1:b", "2:b", "3"));
    EXPECT_EQ(label.Value(), "b");
}

// A handler that changes the value again: every subscriber must end on the newest value.
TEST(ReactiveValueTest, NestedSetLeavesEverySubscriberOnTheNewestValue) {
    ReactiveValue<int> level;
    std::vector<int> first, second;
    level.Subscribe([&](int v) {
        first.push_back(v);
        // The test for 1 ends the recursion. SetValue(1) calls this handler, which sets 2 before
        // the second subscriber has had its turn; both are then told 2, and the outer delivery
        // does not hand the outdated 1 to the second, which therefore sees 0, 2.
        if (v == 1) level.SetValue(2);
    });
    level.Subscribe([&](int v) { second.push_back(v); });
    level.SetValue(1);
    EXPECT_THAT(first, ElementsAre(0, 1, 2));
    EXPECT_THAT(second, ElementsAre(0, 2));
    EXPECT_EQ(level.Value(), 2);
}

TEST(EventStreamTest, DeliversInSubscriptionOrderAndDisposeIsIdempotent) {
    EventStream<int> stream;
    std::vector<std::string> calls;
    Subscription a = stream.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    Subscription b = stream.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    stream.OnNext(1);
    b.Dispose();
    // The second Dispose must change nothing: the count below falls by one only, and a still
    // receives event 2.
    b.Dispose();
    EXPECT_TRUE(b.IsDisposed());
    EXPECT_FALSE(a.IsDisposed());
    stream.OnNext(2);
    EXPECT_THAT(calls, ElementsAre("a1", "b1", "a2"));
    EXPECT_EQ(stream.SubscriberCount(), 1u);

    EventStream<Unit> ping;
    int pings = 0;
    (void)ping.Subscribe([&] { ++pings; });
    // For a stream of Unit, OnNext without an argument is the same as passing Unit{}, so the two
    // calls make two pings.
    ping.OnNext();
    ping.OnNext(Unit{});
    EXPECT_EQ(pings, 2);
}

TEST(EventStreamTest, DroppingTheHandleKeepsTheSubscription) {
    EventStream<int> stream;
    int count = 0;
    {
        // The handle's destructor does not unsubscribe; only Dispose, or the end of the stream,
        // does. One event therefore reaches both handlers, though neither handle is left.
        Subscription dropped = stream.Subscribe([&] { ++count; });
    }
    (void)stream.Subscribe([&] { ++count; }); // return value ignored
    stream.OnNext(1);
    EXPECT_EQ(count, 2);
}

// Changes to the subscriber list made by the handlers of a delivery in progress.
TEST(EventStreamTest, SubscribeAndDisposeDuringDelivery) {
    EventStream<int> stream;
    std::vector<std::string> calls;
    // Declared ahead of the handlers, which capture them by reference. A default-made Subscription
    // counts as disposed, which is why the killer subscribes added on event 1 and not again on
    // event 2.
    Subscription self, victim, added;
    self = stream.Subscribe([&](int v) {
        calls.push_back("self" + std::to_string(v));
        self.Dispose();
    });
    (void)stream.Subscribe([&](int v) {
        calls.push_back("killer" + std::to_string(v));
        victim.Dispose();
        if (added.IsDisposed())
            added = stream.Subscribe([&](int w) { calls.push_back("added" + std::to_string(w)); });
    });
    victim = stream.Subscribe([&](int v) { calls.push_back("victim" + std::to_string(v)); });

    // In event 1 self runs and removes itself, then the killer disposes victim before its turn
    // comes, so victim is never called. The subscriber added meanwhile misses event 1 and first
    // hears event 2. The killer and added remain, hence the count of 2.
    stream.OnNext(1);
    stream.OnNext(2);
    EXPECT_THAT(calls, ElementsAre("self1", "killer1", "killer2", "added2"));
    EXPECT_EQ(stream.SubscriberCount(), 2u);
}

TEST(EventStreamTest, PushedAgainFromAHandlerDeliversTheNestedEventToAll) {
    EventStream<int> stream;
    std::vector<std::string> calls;
    (void)stream.Subscribe([&](int v) {
        calls.push_back("a" + std::to_string(v));
        // The nested push runs to its end before the outer one goes on, so b hears 2 before 1.
        // Unlike a ReactiveValue, a stream drops no older event, since each one counts.
        if (v == 1) stream.OnNext(2);
    });
    (void)stream.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    stream.OnNext(1);
    EXPECT_THAT(calls, ElementsAre("a1", "a2", "b2", "b1"));
}

// The owner of a stream destroyed by one of its handlers: the delivery finishes, then the
// subscriptions end, and their handles stay safe to use.
TEST(EventStreamTest, StreamDestroyedMidDeliveryEndsItsSubscriptions) {
    auto stream = std::make_unique<EventStream<int>>();
    int after = 0;
    Subscription first = stream->Subscribe([&] { stream.reset(); });
    Subscription second = stream->Subscribe([&] { ++after; });
    // Taken while the stream is alive, because the pointer is null after the event. The view may
    // outlive its stream; subscribing to it then gives a handle that is already disposed.
    Observable<int> view = stream->AsObservable();
    stream->OnNext(1);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(after, 1); // the event already under way still reached it
    EXPECT_TRUE(first.IsDisposed());
    EXPECT_TRUE(second.IsDisposed());
    second.Dispose();
    EXPECT_TRUE(view.Subscribe([] {}).IsDisposed());
}

TEST(EventStreamTest, HandlerCapturesAreReleasedOnDispose) {
    EventStream<int> stream;
    auto token = std::make_shared<int>(0);
    Subscription s = stream.Subscribe([token] {});
    Subscription mid = stream.Subscribe([&, token] { mid.Dispose(); });
    // One reference is the test's own and two are the handlers' captures. Disposing s frees one;
    // mid disposes itself while its handler is running, and its capture must be gone once OnNext
    // returns, leaving 1.
    EXPECT_EQ(token.use_count(), 3);
    s.Dispose();
    stream.OnNext(1);
    EXPECT_EQ(token.use_count(), 1);
}
