#include "game/scenes/GameScreens.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/feedback/DistanceView.h"
#include "game/scenes/UIBuild.h"
#include "game/views/AnimatedProgressbar.h"
#include "game/views/FuelMeterPanel.h"
#include "game/views/NavToPlayView.h"
#include "game/views/ResultView.h"
#include "game/views/TotalCoinText.h"
#include "game/views/UIPop.h"
#include "game/views/WorldLabel.h"
#include "game/world/OneshotAnimatedObject.h"

using namespace ui_build;

namespace {

constexpr const char* COIN_ICON = "<sprite=\"coins\" index=0>";
constexpr UIColor WHITE{1, 1, 1, 1};
constexpr UIColor GOLD{1, 0.85f, 0.1f, 1};
// The banner's strip along the bottom edge: a standard banner of 50 points on a 3x phone. The
// layout stays above it, so the banner arriving covers nothing.
constexpr float BANNER_AREA_HEIGHT = 150;

Text& AddLabel(SceneObject& o, std::string text, int size, UIColor color = WHITE,
               TextAlignment alignment = TextAlignment::MiddleCenter) {
    return o.AddComponent<Text>(
        TextDef{.text = std::move(text), .fontSize = size, .color = color, .alignment = alignment});
}

// Over the world, so first under the canvas: drawn beneath every screen, catching no taps.
Ref<WorldLabel> WorldLabelOf(SceneObject& canvas, std::string name, Vec2 size, int fontSize,
                             UIColor color, float worldWidth) {
    Ref<WorldLabel> label;
    Element(canvas, std::move(name), At({0, 0}, size), [&](SceneObject& o) {
        WorldLabel& l = o.AddComponent<WorldLabel>();
        l._canvas = canvas.GetComponent<Canvas>();
        l._group = o.AddComponent<CanvasGroup>(0.0f);
        l._text = AddLabel(o, "", fontSize, color);
        l._worldWidth = worldWidth;
        label = l;
    });
    return label;
}

void BuildWorldLabels(SceneObject& canvas, GameScreens& out) {
    // The goal's banner is 32 units wide; its text fills most of it.
    out.goalBanner =
        WorldLabelOf(canvas, "GoalBanner", {600, 140}, 120, {0.55f, 0.1f, 0.05f, 1}, 20);
    out.bestFlagLabel = WorldLabelOf(canvas, "BestFlagLabel", {520, 90}, 56, WHITE, 0);
}

// Before the first touch: the prompt fades in over the play field, the balance sits top right,
// the upgrade panel along the bottom. None of them catches taps, so the first touch anywhere
// on the field starts the play.
void BuildPrePlay(SceneObject& canvas, GameScreens& out) {
    SceneObject& prompt = Element(canvas, "NavToPlay", UIRectDef::Fill(), [&](SceneObject& o) {
        o.AddComponent<CanvasGroup>(0.0f);
        out.navToPlay = o.AddComponent<NavToPlayView>();
    });
    Element(prompt, "Hint", At({0.5f, 0.42f}, {900, 140}),
            [](SceneObject& o) { AddLabel(o, "DRAG TO SPIN", 96); });
    Element(prompt, "SubHint", At({0.5f, 0.42f}, {900, 80}, {0, -110}),
            [](SceneObject& o) { AddLabel(o, "let go to throw", 56); });
    prompt.SetActive(false); // shown when a play is set up

    Element(canvas, "TotalCoin", At({1, 1}, {520, 110}, {-40, -40}, {1, 1}), [&](SceneObject& o) {
        o.AddComponent<CanvasGroup>();
        TotalCoinText& counter = o.AddComponent<TotalCoinText>();
        counter._countText =
            AddLabel(o, std::string(COIN_ICON) + "0", 72, WHITE, TextAlignment::MiddleRight);
        out.totalCoinText = counter;
    });

    // The sound switch: top left, clear of the counter, the upgrade buttons and the banner.
    SceneObject& sound = Element(
        canvas, "SoundToggle", At({0, 1}, {200, 120}, {40, -40}, {0, 1}), [](SceneObject& o) {
            o.AddComponent<Image>(ImageDef{.color = {0, 0, 0, 0.45f}, .raycastTarget = true});
            o.AddComponent<Button>();
        });
    Element(sound, "Label", UIRectDef::Fill(),
            [&](SceneObject& o) { out.soundLabel = AddLabel(o, "SOUND\nON", 40); });
    out.soundButton = sound.GetComponent<Button>();
    sound.SetActive(false); // up with the upgrade panel

    // Empty until the upgrade buttons arrive; kept below the field where touches start a play.
    out.levelUpPanel = Element(canvas, "LevelUpPanel",
                               {.anchorMin = {0, 0},
                                .anchorMax = {1, 0},
                                .pivot = {0.5f, 0},
                                .anchoredPosition = {0, 40},
                                .sizeDelta = {-80, 320}});
}

// In flight: the distance on top and the fuel meter under it. Neither catches taps: every touch
// in flight boosts.
void BuildFlight(SceneObject& canvas, GameScreens& out) {
    Element(canvas, "DistanceView", At({0.5f, 1}, {900, 120}, {0, -60}, {0.5f, 1}),
            [&](SceneObject& o) {
                DistanceView& view = o.AddComponent<DistanceView>();
                view._distanceText = AddLabel(o, "0.00 m", 96);
                out.distanceView = view;
            });

    SceneObject& meter =
        Element(canvas, "FuelMeter", At({0.5f, 1}, {720, 90}, {0, -220}, {0.5f, 1}));
    Element(meter, "Frame", UIRectDef::Fill(), [](SceneObject& o) {
        o.AddComponent<Image>(ImageDef{.color = {0, 0, 0, 0.55f}});
    });
    // The fill shrinks toward its left end, the pivot, as the tank empties.
    Ref<AnimatedProgressbar> fill;
    Element(meter, "Bar",
            {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .sizeDelta = {-16, -16}},
            [&](SceneObject& o) {
                AnimatedProgressbar& bar = o.AddComponent<AnimatedProgressbar>();
                bar.m_barUI = o.AddComponent<RawImage>(
                    RawImageDef{.texture = "fuel_stripes", .uvRect = {0, 0, 6, 1}});
                bar.m_speed = 0.02f;
                bar.m_fillAmount = 1;
                fill = bar;
            });
    Element(meter, "Label", At({0, 0.5f}, {160, 60}, {-20, 0}, {1, 0.5f}),
            [](SceneObject& o) { AddLabel(o, "FUEL", 48, GOLD, TextAlignment::MiddleRight); });
    FuelMeterPanel& panel = meter.AddComponent<FuelMeterPanel>();
    panel._fuelBar = fill;
    panel._animator = meter.AddComponent<Animator>(
        AnimatorDef{.states = {AnimState{.name = "Idle", .length = 1, .loop = true}}});
    out.fuelMeter = panel;
    meter.SetActive(false); // shown at the throw
}

// After the flight: the panel covers the field, down through the banner's strip, so taps on it
// start no drag; only its next button goes on.
void BuildResult(SceneObject& canvas, GameScreens& out) {
    const UIRectDef wholeScreen{.anchorMin = {0, 0},
                                .anchorMax = {1, 1},
                                .pivot = {0.5f, 1},
                                .sizeDelta = {0, BANNER_AREA_HEIGHT}};
    SceneObject& panel = Element(canvas, "ResultPanel", wholeScreen, [](SceneObject& o) {
        o.AddComponent<Image>(ImageDef{.color = {0, 0, 0, 0.6f}, .raycastTarget = true});
    });
    // What pops in; the dimmed field and the next button stay put, so a tap lands as ever.
    SceneObject& content = Element(panel, "Content", UIRectDef::Fill());
    UIPop& pop = content.AddComponent<UIPop>();
    pop._group = content.AddComponent<CanvasGroup>();
    Element(content, "Title", At({0.5f, 0.78f}, {900, 120}),
            [](SceneObject& o) { AddLabel(o, "RESULT", 88); });
    Ref<Text> distance;
    Element(content, "Distance", At({0.5f, 0.69f}, {900, 160}),
            [&](SceneObject& o) { distance = AddLabel(o, "0.00 m", 128); });
    SceneObject& newBest =
        Element(content, "NewBest", At({0.5f, 0.61f}, {460, 96}),
                [](SceneObject& o) { o.AddComponent<Image>(ImageDef{.color = GOLD}); });
    Element(newBest, "Label", UIRectDef::Fill(), [](SceneObject& o) {
        AddLabel(o, "NEW BEST", 64, {0.25f, 0.1f, 0.0f, 1});
    });
    SceneObject& clear = Element(content, "StageClear", At({0.5f, 0.535f}, {900, 110}),
                                 [](SceneObject& o) { AddLabel(o, "STAGE CLEAR!", 84, GOLD); });
    // In the clear marker's place: a near miss is never a clear.
    Ref<Text> shortBy;
    SceneObject& shortRow =
        Element(content, "Short", At({0.5f, 0.535f}, {900, 100}), [&](SceneObject& o) {
            shortBy = AddLabel(o, "", 72, {1, 0.6f, 0.35f, 1});
        });
    Ref<Text> best;
    Element(content, "Best", At({0.5f, 0.47f}, {900, 80}), [&](SceneObject& o) {
        best = AddLabel(o, "", 56, {0.85f, 0.9f, 1, 1});
    });
    // An opaque plate, so the play's debris never shows through the coins.
    SceneObject& plate =
        Element(content, "CoinPlate", At({0.5f, 0.395f}, {640, 140}), [](SceneObject& o) {
            o.AddComponent<Image>(ImageDef{.color = {0.09f, 0.1f, 0.16f, 1}});
        });
    Ref<Text> coins;
    Element(plate, "Coins", UIRectDef::Fill(),
            [&](SceneObject& o) { coins = AddLabel(o, std::string(COIN_ICON) + "0", 96); });
    SceneObject& next =
        Element(panel, "NextButton", At({0.5f, 0.26f}, {560, 180}), [](SceneObject& o) {
            o.AddComponent<Image>(ImageDef{.color = {0.2f, 0.7f, 0.3f, 1}, .raycastTarget = true});
            o.AddComponent<Button>();
        });
    Element(next, "Label", UIRectDef::Fill(), [](SceneObject& o) { AddLabel(o, "NEXT", 80); });

    ResultView& view = panel.AddComponent<ResultView>();
    view._nextBtn = next.GetComponent<Button>();
    view._distanceText = distance;
    view._stageClearObject = clear;
    view._coinText = coins;
    view._bestText = best;
    view._newBestObject = newBest;
    view._shortText = shortBy;
    view._pop = pop;
    out.resultView = view;
    clear.SetActive(false);
    newBest.SetActive(false);
    shortRow.SetActive(false);
    panel.SetActive(false); // hidden until a flight ends
}

} // namespace

GameScreens BuildGameScreens(Scene& scene) {
    GameScreens out;
    SceneObject& canvas = MakeCanvas(scene, "Canvas");
    canvas.GetComponent<Canvas>()->SetBottomInset(BANNER_AREA_HEIGHT);
    out.canvas = canvas;
    BuildWorldLabels(canvas, out);
    BuildPrePlay(canvas, out);
    BuildFlight(canvas, out);
    BuildResult(canvas, out);

    // Last under the canvas, so the overlay draws over every screen; it catches no taps.
    Template perfect = OneshotAnimatedObject::MakeTemplate(
        scene, "PerfectText",
        [](SceneObject& o) {
            o.AddComponent<UIRect>(At({0.5f, 0.6f}, {1000, 200}));
            AddLabel(o, "PERFECT!", 120, GOLD);
            // A swing in the screen's plane that settles: it lands tilted, kicks back past
            // upright and comes to rest.
            BoneTrack pop{.bone = "PerfectText",
                          .rotations = {{.time = 0, .value = Quat::Euler({0, 0, -12})},
                                        {.time = 0.25f, .value = Quat::Euler({0, 0, 5})},
                                        {.time = 0.45f, .value = Quat::Euler({0, 0, -2})},
                                        {.time = 0.7f, .value = Quat::Euler({0, 0, 0})}}};
            o.AddComponent<Animator>(
                AnimatorDef{.states = {AnimState{
                                .name = "Pop", .length = 0.7f, .loop = false, .tracks = {pop}}}});
            o.AddComponent<OneshotAnimatedObject>();
        },
        &canvas.GetTransform());
    out.perfectText = perfect.object->GetComponent<OneshotAnimatedObject>();
    // For a moment as the weapon passes the goal: pops in, holds, goes.
    Template goal = OneshotAnimatedObject::MakeTemplate(
        scene, "GoalText",
        [](SceneObject& o) {
            o.AddComponent<UIRect>(At({0.5f, 0.7f}, {1000, 220}));
            UIPop& pop = o.AddComponent<UIPop>();
            pop._group = o.AddComponent<CanvasGroup>(0.0f);
            pop._playOnStart = true;
            AddLabel(o, "GOAL!", 160, GOLD);
            o.AddComponent<Animator>(
                AnimatorDef{.states = {AnimState{.name = "Hold", .length = 1.2f, .loop = false}}});
            o.AddComponent<OneshotAnimatedObject>();
        },
        &canvas.GetTransform());
    out.goalText = goal.object->GetComponent<OneshotAnimatedObject>();
    return out;
}
