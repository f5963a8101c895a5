// The stream operators, alone and chained, on event streams and reactive values, and the
// ending of a chain's upstream subscriptions.
#include "engine/reactive/Reactive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Out = std::vector<std::string>;
// A script therefore cannot send -1 as an ordinary value.
constexpr int STOP = -1; // in a script: push to the stop stream instead of the source

struct OperatorCase {
    const char* name;
    // Builds the chain under test on streams that the test owns and returns its final
    // subscription. The output is passed by reference, since events arrive after this call has
    // returned.
    std::function<Subscription(EventStream<int>& source, EventStream<Unit>& stop, Out& out)>
        subscribe;
    std::vector<int> script;
    Out expected;
    // Whether the chain still listens to the source after the script.
    bool stillSubscribed;
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.name; }

// One generic handler for plain and paired values: 4 becomes "4", a pair of 1 and 2 becomes "1>2".
// It keeps a reference to the output, which must outlive the deliveries.
auto Note(Out& out) {
    return [&out](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Pair<int>>)
            out.push_back(std::to_string(v.Previous) + ">" + std::to_string(v.Current));
        else
            out.push_back(std::to_string(v));
    };
}

// The last field is false where the chain ends itself, through First or TakeUntil, and true where
// the source could go on feeding it.
const OperatorCase kCases[] = {
    {"First",
     [](auto& s, auto&, Out& o) { return s.First().Subscribe(Note(o)); },
     {4, 5, 6},
     {"4"},
     false},
    {"Where",
     [](auto& s, auto&, Out& o) {
         return s.Where([](int v) { return v % 2 == 1; }).Subscribe(Note(o));
     },
     {1, 2, 3, 4},
     {"1", "3"},
     true},
    {"Select",
     [](auto& s, auto&, Out& o) {
         return s.Select([](int v) { return v * 10; }).Subscribe(Note(o));
     },
     {1, 2},
     {"10", "20"},
     true},
    {"TakeUntil",
     [](auto& s, auto& stop, Out& o) { return s.TakeUntil(stop).Subscribe(Note(o)); },
     {1, 2, STOP, 3},
     {"1", "2"},
     false},
    {"Pairwise",
     [](auto& s, auto&, Out& o) { return s.Pairwise().Subscribe(Note(o)); },
     {1, 2, 3},
     {"1>2", "2>3"},
     true},
    {"WhereThenFirst",
     [](auto& s, auto&, Out& o) {
         // The order matters: First counts what passes the filter, so 1 is dropped and 3 is taken.
         // With First in front, 1 would use up the chain and nothing would come out.
         return s.Where([](int v) { return v > 2; }).First().Subscribe(Note(o));
     },
     {1, 3, 5},
     {"3"},
     false},
    {"TakeUntilThenPairwise",
     [](auto& s, auto& stop, Out& o) { return s.TakeUntil(stop).Pairwise().Subscribe(Note(o)); },
     {1, 2, 3, STOP, 4},
     {"1>2", "2>3"},
     false},
    {"SelectThenWhereThenFirst",
     [](auto& s, auto&, Out& o) {
         // The squares are 1, 4 and 9. The filter drops 1 and 4, First takes 9 and ends the chain,
         // so 16 does not appear.
         return s.Select([](int v) { return v * v; })
             .Where([](int v) { return v > 5; })
             .First()
             .Subscribe(Note(o));
     },
     {1, 2, 3, 4},
     {"9"},
     false},
};

class OperatorTableTest : public ::testing::TestWithParam<OperatorCase> {};

} // namespace

TEST_P(OperatorTableTest, DeliversExpectedEventsAndEndsUpstream) {
    const OperatorCase& c = GetParam();
    EventStream<int> source;
    EventStream<Unit> stop;
    Out out;
    Subscription s = c.subscribe(source, stop, out);
    for (int v : c.script) v == STOP ? stop.OnNext() : source.OnNext(v);
    EXPECT_THAT(out, ElementsAreArray(c.expected));
    // A chain that has ended must also have left the source, or the source would keep a dead
    // subscriber.
    EXPECT_EQ(source.SubscriberCount(), c.stillSubscribed ? 1u : 0u);
    EXPECT_EQ(s.IsDisposed(), !c.stillSubscribed);

    // Disposing the final subscription ends everything upstream, the stop stream included.
    s.Dispose();
    EXPECT_EQ(source.SubscriberCount(), 0u);
    EXPECT_EQ(stop.SubscriberCount(), 0u);
    // A push after the end must reach nobody, so the output still matches the script's result.
    source.OnNext(100);
    EXPECT_THAT(out, ElementsAreArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Operators, OperatorTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OperatorTest, WherePredicateIsEvaluatedAtDelivery) {
    EventStream<int> source;
    bool open = false;
    Out out;
    (void)source.Where([&] { return open; }).Subscribe(Note(out));
    // The handle was discarded, yet the subscription lives on: dropping a handle does not dispose
    // it. The predicate reads the flag as it is now, so 1 is dropped and 2 passes once the flag is
    // set.
    source.OnNext(1);
    open = true;
    source.OnNext(2);
    EXPECT_THAT(out, ElementsAre("2"));
}

TEST(OperatorTest, OperatorsOnAValueStartWithItsCurrentValue) {
    // Unlike a stream, a value delivers what it holds to a new subscriber at once, so the three
    // chains below all start with 3.
    ReactiveValue<int> level{3};
    Out firsts, pairs, big;
    Subscription first = level.First().Subscribe(Note(firsts));
    (void)level.Pairwise().Subscribe(Note(pairs));
    (void)level.Where([](int v) { return v >= 5; })
        .Select([](int v) { return v * 2; })
        .Subscribe(Note(big));
    EXPECT_TRUE(first.IsDisposed()); // got the current value while subscribing
    level.SetValue(5);
    // Setting an equal value notifies nobody. If it did, the pairs would include "5>5" and "10"
    // would appear twice.
    level.SetValue(5);
    level.SetValue(4);
    EXPECT_THAT(firsts, ElementsAre("3"));
    EXPECT_THAT(pairs, ElementsAre("3>5", "5>4"));
    EXPECT_THAT(big, ElementsAre("10"));
    // The pairwise and the filtering chains remain. First ended during its own Subscribe call and
    // left no subscriber behind.
    EXPECT_EQ(level.SubscriberCount(), 2u);
}

// A value as the stop signal fires while subscribing: nothing is ever delivered.
TEST(OperatorTest, TakeUntilAValueStopsAtOnce) {
    EventStream<int> source;
    // What counts as the signal is the delivery and not its content: the current value arrives at
    // subscription and ends the chain, though no one has set it.
    ReactiveValue<bool> done;
    Out out;
    Subscription s = source.TakeUntil(done).Subscribe(Note(out));
    source.OnNext(1);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_TRUE(s.IsDisposed());
    EXPECT_EQ(source.SubscriberCount(), 0u);
    EXPECT_EQ(done.SubscriberCount(), 0u);
}

TEST(OperatorTest, FirstDeliversOnceEvenWhenItsHandlerPushesAgain) {
    EventStream<int> source;
    Out out;
    (void)source.First().Subscribe([&](int v) {
        out.push_back(std::to_string(v));
        // Pushes 2 while 1 is still being delivered. First has to be closed before its handler
        // runs; otherwise the handler would be entered again with 2, then 3, without end.
        source.OnNext(v + 1);
    });
    source.OnNext(1);
    EXPECT_THAT(out, ElementsAre("1"));
}

TEST(OperatorTest, EachSubscriptionOfAChainHasItsOwnState) {
    EventStream<int> source;
    // An Observable is a description of the chain. State such as the previous value or whether
    // First has fired begins anew at each Subscribe.
    Observable<Pair<int>> pairs = source.Pairwise();
    Observable<int> first = source.First();
    Out a, b;
    (void)pairs.Subscribe(Note(a));
    (void)first.Subscribe(Note(a));
    source.OnNext(1);
    (void)pairs.Subscribe(Note(b));
    (void)first.Subscribe(Note(b));
    source.OnNext(2);
    source.OnNext(3);
    // The first listeners see 1, 2 and 3, the later ones 2 and 3. So "1" and "2" are their first
    // events, and the later pairing starts at 2 and has no "1>2".
    EXPECT_THAT(a, ElementsAre("1", "1>2", "2>3"));
    EXPECT_THAT(b, ElementsAre("2", "2>3"));
}
