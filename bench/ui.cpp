// The UI layer's per-frame costs: building the draw list and the pointer-over-UI test, on a
// play screen's worth of elements in a scene that also holds many world objects.
#include "engine/ui/UI.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMarkup.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRenderList.h"

#include <benchmark/benchmark.h>

namespace {
// `panels` panels of a button with a label and an icon each, plus 1000 world objects.
void BuildScreen(Scene& scene, int panels) {
    // Spawned with no parent and no components, so they enlarge the scene without adding UI
    // elements.
    for (int i = 0; i < 1000; ++i) scene.Spawn("world");
    SceneObject& canvas = scene.Spawn("Canvas", [](SceneObject& o) { o.AddComponent<Canvas>(); });
    for (int i = 0; i < panels; ++i) {
        // The row wraps every 30 panels: panel 29 gets y 1840 and panel 30 is back at 100. With 10
        // panels no two share a row; with 100, rows 0 to 9 hold four panels each and the rest
        // three, stacked at the same position.
        float y = 100.0f + 60.0f * static_cast<float>(i % 30);
        SceneObject& panel = scene.Spawn(
            "Panel",
            [y](SceneObject& o) {
                o.AddComponent<UIRect>(UIRectDef{.anchorMin = {0, 0},
                                                 .anchorMax = {0, 0},
                                                 .pivot = {0, 0},
                                                 .anchoredPosition = {100, y},
                                                 .sizeDelta = {600, 50}});
                o.AddComponent<Image>();
                o.AddComponent<Button>();
            },
            &canvas.GetTransform());
        scene.Spawn(
            "Label",
            [](SceneObject& o) {
                o.AddComponent<UIRect>(UIRectDef::Fill());
                // A sprite tag followed by digits, the same form of string that BM_ParseCoinLabel
                // parses on its own.
                o.AddComponent<Text>(TextDef{.text = "<sprite=\"coins\" index=0>120"});
            },
            &panel.GetTransform());
        scene.Spawn(
            "Icon",
            [](SceneObject& o) {
                o.AddComponent<UIRect>();
                o.AddComponent<Image>(ImageDef{.sprite = "coin"});
            },
            &panel.GetTransform());
    }
}
} // namespace

// The scene is built once before the loop and no engine frame is run, so the timed part is the
// list building alone.
static void BM_BuildDrawList(benchmark::State& state) {
    Engine engine;
    BuildScreen(engine.GetScene(), static_cast<int>(state.range(0)));
    UIRenderList list;
    for (auto _ : state) {
        list.Build(engine.GetScene());
        benchmark::DoNotOptimize(list.Items().data());
    }
    // The scene stays the same between iterations, so the last build's item count stands for each
    // of them, and the rate is in draw items per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.Items().size()));
}
// The argument is the panel count. With the canvas and three objects per panel, 10 gives 31 UI
// objects and 100 gives 301, beside the same 1000 world objects.
BENCHMARK(BM_BuildDrawList)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

static void BM_PointerOverUI(benchmark::State& state) {
    Engine engine;
    BuildScreen(engine.GetScene(), static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(UI::IsPointerOverUI(engine.GetScene(), {270, 900}));
}
BENCHMARK(BM_PointerOverUI)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

static void BM_ParseCoinLabel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseTextRuns("<sprite=\"coins\" index=0>1234"));
}
BENCHMARK(BM_ParseCoinLabel);
