// Inside every phase the systems run in the order of their slots, whatever order they were
// added in, and a system added from inside a hook joins that phase only when its slot is later.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class Recording : public EngineSystem {
public:
    Recording(SystemSlot slot, std::string name, Lines& lines)
        : _slot(slot), _name(std::move(name)), _lines(&lines) {}
    SystemSlot Slot() const override { return _slot; }
    void PollInput() override { Note("input"); }
    void FixedStep(float) override { Note("fixed"); }
    void AfterFrameSteps() override { Note("after steps"); }
    void FrameEnded() override { Note("frame ended"); }
    void Render(float) override { Note("render"); }

    std::function<void()> onInput;

private:
    void Note(const char* phase) {
        _lines->push_back(std::string(phase) + " " + _name);
        if (phase == std::string("input") && onInput) std::exchange(onInput, nullptr)();
    }
    SystemSlot _slot;
    std::string _name;
    Lines* _lines;
};

struct Placed {
    SystemSlot slot;
    const char* name;
};

// In frame order; every slot once, the probes twice to show they keep the order they came in.
const std::vector<Placed> ORDER = {
    {SystemSlot::AdsClock, "ads clock"},
    {SystemSlot::Notifications, "notifications"},
    {SystemSlot::Window, "window"},
    {SystemSlot::Touches, "touches"},
    {SystemSlot::UI, "ui"},
    {SystemSlot::AdTouches, "ad touches"},
    {SystemSlot::TouchRecorder, "recorder"},
    {SystemSlot::BeforePhysicsProbe, "before physics 1"},
    {SystemSlot::BeforePhysicsProbe, "before physics 2"},
    {SystemSlot::Physics, "physics"},
    {SystemSlot::AfterPhysicsProbe, "after physics"},
    {SystemSlot::Animation, "animation"},
    {SystemSlot::Ticks, "ticks"},
    {SystemSlot::RenderAssets, "assets"},
    {SystemSlot::Probe, "probe 1"},
    {SystemSlot::Probe, "probe 2"},
};

Lines Expected(const Lines& phases) {
    Lines lines;
    for (const std::string& phase : phases)
        for (const Placed& p : ORDER) lines.push_back(phase + " " + p.name);
    return lines;
}

TEST(SystemOrderTest, EveryPhaseRunsItsSystemsBySlotWhateverTheOrderOfAdding) {
    Lines lines;
    Engine engine;
    // Backwards, except that probes sharing a slot come in their own order.
    std::vector<Placed> adding(ORDER.rbegin(), ORDER.rend());
    for (size_t i = 0; i + 1 < adding.size(); ++i)
        if (adding[i].slot == adding[i + 1].slot) std::swap(adding[i], adding[i + 1]);
    for (const Placed& p : adding) engine.AddSystem<Recording>(p.slot, p.name, lines);

    engine.GetTime().SetFixedStep(0.01f); // one step in the frame's 1/60 s
    engine.RunFrame();
    EXPECT_EQ(lines, Expected({"input", "fixed", "after steps", "frame ended", "render"}));
}

TEST(SystemOrderTest, SystemAddedInAHookJoinsThePhaseOnlyWhenItsSlotIsLater) {
    Lines lines;
    Engine engine;
    Recording& ui = engine.AddSystem<Recording>(SystemSlot::UI, "ui", lines);
    ui.onInput = [&] {
        engine.AddSystem<Recording>(SystemSlot::AdsClock, "ads clock", lines);
        engine.AddSystem<Recording>(SystemSlot::TouchRecorder, "recorder", lines);
    };
    engine.RunFrame();
    auto inputs = [&] {
        Lines in;
        for (const std::string& l : lines)
            if (l.starts_with("input ")) in.push_back(l);
        lines.clear();
        return in;
    };
    EXPECT_EQ(inputs(), (Lines{"input ui", "input recorder"}));
    engine.RunFrame();
    EXPECT_EQ(inputs(), (Lines{"input ads clock", "input ui", "input recorder"}));
}

// A lookup is kept between additions: one that found nothing finds a system added after it,
// and a second system of a kind does not take the first one's place.
TEST(SystemOrderTest, LookupsSeeEverySystemAddedSinceTheLast) {
    struct Sound : Recording {
        using Recording::Recording;
    };
    Lines lines;
    Engine engine;
    EXPECT_EQ(engine.GetSystem<Sound>(), nullptr);
    EXPECT_EQ(engine.GetSystem<Recording>(), nullptr);
    Recording& physics = engine.AddSystem<Recording>(SystemSlot::Physics, "physics", lines);
    EXPECT_EQ(engine.GetSystem<Recording>(), &physics);
    EXPECT_EQ(engine.GetSystem<Sound>(), nullptr);
    Sound& sound = engine.AddSystem<Sound>(SystemSlot::Sound, "sound", lines);
    EXPECT_EQ(engine.GetSystem<Sound>(), &sound);
    EXPECT_EQ(engine.GetSystem<Recording>(), &physics); // the first in slot order
    const Engine& seen = engine;
    EXPECT_EQ(seen.GetSystem<Sound>(), &sound);
}

} // namespace
