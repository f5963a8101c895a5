/*
 * Turns the engine's after-steps hook into a counting stream: callers share one ticker system,
 * while each subscription carries its own counter, so a late subscriber also starts at 0.
 */
#include "engine/reactive/EveryUpdate.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/reactive/EventStream.h"

namespace {

// Added to the engine on first use; pushes one tick per frame from the engine's tick hook.
class FrameTicker final : public EngineSystem {
public:
    SystemSlot Slot() const override { return SystemSlot::Ticks; }
    void AfterFrameSteps() override { Tick.OnNext(); }
    EventStream<Unit> Tick;
};

} // namespace

Observable<uint64_t> EveryUpdate() {
    Engine* engine = Engine::Current();
    SF_ASSERT(engine != nullptr, "EveryUpdate needs a running engine");
    if (!engine) return {};
    auto* ticker = engine->GetSystem<FrameTicker>();
    if (!ticker) ticker = &engine->AddSystem<FrameTicker>();
    // Captures the ticker's stream weakly, so subscribing through an observable kept after the
    // ticker is destroyed gives an ended subscription.
    return Observable<uint64_t>(
        [tick = ticker->Tick.AsObservable()](std::function<void(const uint64_t&)> handler) {
            return tick.Subscribe([handler = std::move(handler), count = uint64_t{0}]() mutable {
                handler(count++);
            });
        });
}
