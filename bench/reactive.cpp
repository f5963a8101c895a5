// Delivery cost of reactive values and event streams: the path every changed counter, drag
// event and frame tick takes.
#include "engine/reactive/Reactive.h"

#include <benchmark/benchmark.h>

static void BM_ReactiveSet3Subscribers(benchmark::State& state) {
    ReactiveValue<int> value;
    int sink = 0;
    for (int i = 0; i < 3; ++i) value.Subscribe([&sink](int v) { sink += v; });
    int next = 0;
    for (auto _ : state) value.SetValue(++next);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ReactiveSet3Subscribers);

static void BM_ReactiveSetEqual(benchmark::State& state) {
    ReactiveValue<int> value{1};
    int sink = 0;
    for (int i = 0; i < 3; ++i) value.Subscribe([&sink](int v) { sink += v; });
    for (auto _ : state) value.SetValue(1);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ReactiveSetEqual);

static void BM_EventStreamPush3Subscribers(benchmark::State& state) {
    EventStream<int> stream;
    int sink = 0;
    // Kept for the stream's life: the subscriptions end with it.
    for (int i = 0; i < 3; ++i) (void)stream.Subscribe([&sink](int v) { sink += v; });
    int next = 0;
    for (auto _ : state) stream.OnNext(++next);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_EventStreamPush3Subscribers);

// A filtered, mapped chain as the play wiring builds them.
static void BM_EventStreamPushThroughChain(benchmark::State& state) {
    EventStream<int> stream;
    int sink = 0;
    (void)stream.Where([](int v) { return v % 2 == 0; })
        .Select([](int v) { return v * 3; })
        .Subscribe([&sink](int v) { sink += v; });
    int next = 0;
    for (auto _ : state) stream.OnNext(++next);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_EventStreamPushThroughChain);

static void BM_SubscribeAndDispose(benchmark::State& state) {
    EventStream<int> stream;
    for (auto _ : state) stream.Subscribe([] {}).Dispose();
}
BENCHMARK(BM_SubscribeAndDispose);
