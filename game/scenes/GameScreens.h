// The game scene's UI, built in code on one canvas at the portrait reference size: the pre-play
// screen (start prompt, coin counter, the upgrade panel), the flight screen (distance label,
// fuel meter) and the result panel, with the perfect-release and goal overlays on top; under
// them all, the labels that stand over the world.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

class DistanceView;
class FuelMeterPanel;
class NavToPlayView;
class OneshotAnimatedObject;
class ResultView;
class Scene;
class TotalCoinText;
class WorldLabel;
class Button;
class Text;

struct GameScreens {
    Ref<SceneObject> canvas;
    Ref<NavToPlayView> navToPlay;
    Ref<TotalCoinText> totalCoinText;
    Ref<SceneObject> levelUpPanel; // the upgrade buttons go here
    Ref<DistanceView> distanceView;
    Ref<FuelMeterPanel> fuelMeter;
    Ref<ResultView> resultView;
    Ref<OneshotAnimatedObject> perfectText; // the hidden template
    Ref<Button> soundButton;                // the sound switch, top left of the upgrade screen
    Ref<Text> soundLabel;
    // Labels over the world, under every screen: the best's flag and the gate's banner.
    Ref<WorldLabel> bestFlagLabel;
    Ref<WorldLabel> goalBanner;
    Ref<OneshotAnimatedObject> goalText; // the hidden "GOAL!" template
};

GameScreens BuildGameScreens(Scene& scene);
