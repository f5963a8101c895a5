#include "game/scenes/GameScene.h"

#include "engine/anim/Animator.h"
#include "engine/core/Camera.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ViewOffset.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/InterstitialTimeKeeper.h"
#include "game/ads/MediationManager.h"
#include "game/ads/RewardIntegrator.h"
#include "game/economy/BoostLevelCalcurator.h"
#include "game/economy/CoinReward.h"
#include "game/economy/LevelUpBtn.h"
#include "game/economy/LevelUpGroupManager.h"
#include "game/economy/LevelUpManager.h"
#include "game/economy/PlayTimes.h"
#include "game/economy/PlayerLevel.h"
#include "game/economy/RewardCoinRateCalcurator.h"
#include "game/economy/SpinLevelCalcurator.h"
#include "game/economy/TotalCoin.h"
#include "game/economy/TotalCoinApplyer.h"
#include "game/feedback/BestDistance.h"
#include "game/feedback/BestFlag.h"
#include "game/feedback/DistanceMeasure.h"
#include "game/feedback/DistanceView.h"
#include "game/feedback/GoalCelebration.h"
#include "game/feedback/HapticActiveManager.h"
#include "game/feedback/SpeedRing.h"
#include "game/feedback/TargetFollowCamera.h"
#include "game/feedback/UIEffector.h"
#include "game/feedback/ViewShake.h"
#include "game/gameflow/GamePlayer.h"
#include "game/gameflow/GameSequencer.h"
#include "game/gameflow/Stage.h"
#include "game/gameflow/StageManager.h"
#include "game/scenes/Effects.h"
#include "game/scenes/GameScreens.h"
#include "game/scenes/Look.h"
#include "game/scenes/UIBuild.h"
#include "game/services/AnalyticsEventSender.h"
#include "game/services/AttributionManager.h"
#include "game/services/ConversionDataScript.h"
#include "game/services/NotificationManager.h"
#include "game/services/RemoteConfigDataStore.h"
#include "game/services/SocialSdkManager.h"
#include "game/sound/GameSounds.h"
#include "game/sound/SoundToggle.h"
#include "game/throw/Chainsaw.h"
#include "game/throw/DragManager.h"
#include "game/throw/ThrowedObectPart.h"
#include "game/throw/Thrower.h"
#include "game/throw/TimeScaler.h"
#include "game/throw/Weapons.h"
#include "game/views/ResultView.h"
#include "game/views/WorldLabel.h"
#include "game/world/Course.h"
#include "game/world/Ground.h"
#include "game/world/Obstruction.h"
#include "game/world/ObstructionFirm.h"
#include "game/world/OneshotAnimatedObject.h"
#include "game/world/Spectator.h"
#include "platform/attribution/InstallAttribution.h"
#include "platform/conversion/ConversionData.h"
#include "platform/notifications/NotificationService.h"

#include <string>
#include <vector>

using namespace GameSceneLayout;

namespace {

// ---- Small builders -------------------------------------------------------------------------

SceneObject& Child(SceneObject& parent, std::string name, Vec3 position,
                   const Recipe& recipe = {}) {
    SceneObject& o = parent.GetScene().Spawn(std::move(name), recipe, &parent.GetTransform());
    o.GetTransform().SetLocalPosition(position);
    return o;
}

// Templates that code copies as they are, like a shipped asset: active themselves, kept under
// an inactive holder so that they never run, and so their copies run at once.
Template Prefab(SceneObject& holder, std::string name, Recipe recipe) {
    return holder.GetScene().MakeTemplate(std::move(name), std::move(recipe),
                                          &holder.GetTransform(), true);
}

Template EffectTemplate(SceneObject& holder, std::string name, EffectDef def) {
    return Prefab(holder, std::move(name), [def](SceneObject& o) { AddEffect(o, def); });
}

// A pose that turns one bone by `degrees` about x over the state.
AnimState SwingState(std::string name, std::string bone, float length, bool loop, float from,
                     float to) {
    BoneTrack track{.bone = std::move(bone),
                    .rotations = {{.time = 0, .value = Quat::Euler({from, 0, 0})},
                                  {.time = length, .value = Quat::Euler({to, 0, 0})}}};
    return AnimState{.name = std::move(name), .length = length, .loop = loop, .tracks = {track}};
}

// ---- The chainsaw -----------------------------------------------------------------------------

// The flight's feel. A full-speed level-1 throw leaves at (0, 2.4, 33) units/second and, unboosted,
// lands some 18 m out; each boosted frame beats gravity, so holding the screen stretches the
// flight. The air drag bounds how far any throw can go, whatever the fuel: some 6.7 seconds of
// its launch speed along the course. The drag holds back the run and the climb but not the fall:
// an upgraded throw climbs in proportion to its speed, and coming down at the drag's terminal
// speed would take it a minute or more. The strong grounded gravity makes the landing slide short.
constexpr Vec3 THROW_SPEED_RATE{0, 0.16f, 2.2f};
constexpr FlightTuning CHAINSAW_FLIGHT{.gravityBeforeGroundCollision = -4.0f,
                                       .gravityAfterGroundCollision = -25.0f,
                                       .boostDirection = {0, 0.1f, 0}};
constexpr float WEAPON_DRAG = 0.15f;

struct ChainsawAssets {
    Template toothSparks;
    Template bodyKnock;
};

void BuildChainsaw(SceneObject& root, const ChainsawAssets& assets) {
    const int weaponLayer = Layers::NameToLayer("Weapon");
    root.SetLayer(weaponLayer);
    // Kinematic in the hand; the thrower hands it to the simulation at the throw. Its gravity is
    // the weapon's own.
    // Continuous: an upgraded throw crosses a prop, or the ground, within one physics step.
    root.AddComponent<Rigidbody>(RigidbodyDef{.mass = 1,
                                              .useGravity = false,
                                              .isKinematic = true,
                                              .drag = WEAPON_DRAG,
                                              .fallDrag = 0,
                                              .angularDrag = 0.5f,
                                              .continuous = true});
    Chainsaw& saw = root.AddComponent<Chainsaw>();
    saw.Tune(CHAINSAW_FLIGHT);
    saw._collisionEffPref = assets.toothSparks;
    saw._collisionNormalEffPref = assets.bodyKnock;
    saw._collisionEffRotation = {-90, 0, 0};

    auto part = [&](std::string name, Vec3 at, Vec3 size, bool tooth, auto look) {
        Child(root, std::move(name), at, [&](SceneObject& o) {
            o.SetLayer(weaponLayer);
            GameLook::Give(o, look);
            Collider& c = o.AddComponent<BoxCollider>(BoxColliderDef{.size = size});
            saw._parts.push_back(o.AddComponent<ThrowedObectPart>());
            if (tooth)
                saw._teeth.push_back(c);
            else
                saw._normalCollisions.push_back(c);
        });
    };
    part("Engine", {0, 0, 0}, {1.0f, 1.0f, 1.4f}, false, Looks::SawEngine);
    part("Handle", {0, 0.75f, -0.2f}, {0.3f, 0.5f, 1.0f}, false, Looks::SawHandle);
    part("Bar", {0, 0, 1.9f}, {0.2f, 0.45f, 2.4f}, false, Looks::SawBar);
    part("TeethTop", {0, 0.3f, 1.9f}, {0.25f, 0.15f, 2.4f}, true,
         [](SceneObject& o) { Looks::SawTeeth(o, 1); });
    part("TeethBottom", {0, -0.3f, 1.9f}, {0.25f, 0.15f, 2.4f}, true,
         [](SceneObject& o) { Looks::SawTeeth(o, -1); });
    part("TeethTip", {0, 0, 3.2f}, {0.25f, 0.6f, 0.2f}, true, Looks::SawTip);

    saw._trailEff = Child(root, "Trail", {0, 0, 2.0f}, [](SceneObject& o) {
                        AddEffect(o, effects::Trail());
                    }).GetComponent<ParticleEffect>();
    SceneObject& lines = Child(root, "SpeedLines", {0, 0, 0},
                               [](SceneObject& o) { AddEffect(o, effects::SpeedLines()); });
    saw._concentratedLineworkEff = lines.GetComponent<ParticleEffect>();
    for (float x : {-0.35f, 0.35f}) {
        SceneObject& flame = Child(root, "BoostFlame", {x, -0.5f, -0.7f},
                                   [](SceneObject& o) { AddEffect(o, effects::BoostFlame()); });
        flame.GetTransform().SetLocalEulerAngles({90, 0, 0}); // blows downward
        saw._boostEffs.push_back(flame.GetComponent<ParticleEffect>());
    }
}

// ---- The economy ------------------------------------------------------------------------------

struct PlayStores {
    Ref<TotalCoin> totalCoin;
    Ref<PlayTimes> playTimes;
    Ref<PlayerLevel> spinLevel;
    Ref<PlayerLevel> fuelLevel;
    Ref<PlayerLevel> coinLevel;
    Ref<CoinReward> coinReward;
};

Ref<PlayerLevel> Level(SceneObject& managers, std::string name, std::string key) {
    Ref<PlayerLevel> level;
    Child(managers, std::move(name), {}, [&](SceneObject& o) {
        PlayerLevel& l = o.AddComponent<PlayerLevel>();
        l.PlayerLevelKey = std::move(key);
        level = l;
    });
    return level;
}

PlayStores BuildStores(SceneObject& managers) {
    PlayStores stores;
    Child(managers, "TotalCoin", {},
          [&](SceneObject& o) { stores.totalCoin = o.AddComponent<TotalCoin>(); });
    Child(managers, "PlayTimes", {},
          [&](SceneObject& o) { stores.playTimes = o.AddComponent<PlayTimes>(); });
    stores.spinLevel = Level(managers, "SpinLevel", GameSceneKeys::SPIN_LEVEL);
    stores.fuelLevel = Level(managers, "FuelLevel", GameSceneKeys::FUEL_LEVEL);
    stores.coinLevel = Level(managers, "CoinLevel", GameSceneKeys::COIN_LEVEL);
    Child(managers, "CoinReward", {}, [&](SceneObject& o) {
        CoinReward& reward = o.AddComponent<CoinReward>();
        reward._coinLevel = stores.coinLevel;
        reward._rewardCoinRateCalc = o.AddComponent<RewardCoinRateCalcurator>();
        stores.coinReward = reward;
    });
    return stores;
}

// ---- Measurement --------------------------------------------------------------------------------

// The score post after every play and the social, install-attribution and conversion-data
// start-ups. The keys are the build's settings, installed with the SDKs.
void BuildMeasurement(SceneObject& managers, const PlayStores& stores) {
    Child(managers, "AnalyticsEventSender", {}, [&](SceneObject& o) {
        AnalyticsEventSender& sender = o.AddComponent<AnalyticsEventSender>();
        sender._spinLevel = stores.spinLevel;
        sender._boostLevel = stores.fuelLevel;
        sender._coinLevel = stores.coinLevel;
        sender._playTimes = stores.playTimes;
    });
    Child(managers, "SocialSdkManager", {},
          [](SceneObject& o) { o.AddComponent<SocialSdkManager>(); });
    Child(managers, "AttributionManager", {}, [](SceneObject& o) {
        o.AddComponent<AttributionManager>().API_KEY =
            InstallAttributions::ApiKey(o.GetScene().GetEngine());
    });
    Child(managers, "ConversionDataScript", {}, [](SceneObject& o) {
        ConversionDataScript& conversion = o.AddComponent<ConversionDataScript>();
        const ConversionKeys& keys = ConversionDatas::Keys(o.GetScene().GetEngine());
        conversion.devKey = keys.devKey;
        conversion.appID = keys.appId;
        conversion.isDebug = keys.debug;
        conversion.getConversionData = true;
    });
}

// ---- The upgrade buttons ----------------------------------------------------------------------

// One upgrade button under the panel: the label on top, the price panel (coin icon and amount)
// and the ad panel below it, and its controller beside the view on the same object. The view
// comes first so its creation step runs before the controller's.
Ref<LevelUpManager> UpgradeButton(SceneObject& panel, std::string name, float anchorX,
                                  std::string head, Ref<TotalCoin> totalCoin,
                                  Ref<PlayerLevel> level,
                                  ILevelValueCalcurator& (*addCalc)(SceneObject&)) {
    using namespace ui_build;
    constexpr UIColor WHITE{1, 1, 1, 1};
    Ref<LevelUpManager> mng;
    constexpr UIColor COIN_FACE{0.15f, 0.35f, 0.75f, 1};
    Element(panel, std::move(name), At({anchorX, 0.5f}, {300, 300}), [&](SceneObject& o) {
        Image& face = o.AddComponent<Image>(ImageDef{.color = COIN_FACE, .raycastTarget = true});
        Button& button = o.AddComponent<Button>();
        Ref<Text> label;
        Element(o, "Label", At({0.5f, 1}, {300, 110}, {0, -10}, {0.5f, 1}), [&](SceneObject& l) {
            label = l.AddComponent<Text>(TextDef{.text = head,
                                                 .fontSize = 56,
                                                 .color = WHITE,
                                                 .alignment = TextAlignment::MiddleCenter});
        });
        Ref<Text> amount;
        SceneObject& coinPanel =
            Element(o, "CoinPanel", At({0.5f, 0}, {300, 150}, {0, 20}, {0.5f, 0}));
        Element(coinPanel, "Icon", At({0, 0.5f}, {90, 90}, {30, 0}, {0, 0.5f}), [](SceneObject& i) {
            i.AddComponent<Text>(TextDef{.text = "<sprite=\"coins\" index=0>", .fontSize = 64});
        });
        Element(coinPanel, "Amount", At({1, 0.5f}, {170, 90}, {-20, 0}, {1, 0.5f}),
                [&](SceneObject& a) {
                    amount = a.AddComponent<Text>(TextDef{.text = "0",
                                                          .fontSize = 64,
                                                          .color = WHITE,
                                                          .alignment = TextAlignment::MiddleRight});
                });
        // The rewarded offer: the video icon and what it gives, on a face of its own colour.
        SceneObject& adPanel = Element(o, "AdPanel", At({0.5f, 0}, {300, 150}, {0, 20}, {0.5f, 0}));
        Element(adPanel, "VideoIcon", At({0, 0.5f}, {110, 74}, {22, 0}, {0, 0.5f}),
                [](SceneObject& i) { i.AddComponent<Image>(ImageDef{.sprite = "video_icon"}); });
        Element(adPanel, "Free", At({1, 0.5f}, {160, 120}, {-14, 0}, {1, 0.5f}),
                [](SceneObject& a) {
                    a.AddComponent<Text>(TextDef{.text = "FREE",
                                                 .fontSize = 60,
                                                 .color = {1, 0.85f, 0.1f, 1},
                                                 .alignment = TextAlignment::MiddleCenter});
                });
        adPanel.SetActive(false);
        // Over the button, shown for a moment when a tap is refused: the coins still missing.
        Ref<Text> missing;
        SceneObject& missingTag = Element(
            o, "MissingTag", At({0.5f, 1}, {300, 84}, {0, 16}, {0.5f, 0}), [&](SceneObject& t) {
                t.AddComponent<CanvasGroup>();
                t.AddComponent<Image>(ImageDef{.color = {0.85f, 0.16f, 0.16f, 0.95f}});
            });
        Element(missingTag, "Text", UIRectDef::Fill(), [&](SceneObject& t) {
            missing = t.AddComponent<Text>(
                TextDef{.text = "", .fontSize = 52, .alignment = TextAlignment::MiddleCenter});
        });

        LevelUpBtn& btn = o.AddComponent<LevelUpBtn>();
        btn._face = face;
        btn._coinColor = COIN_FACE;
        btn._missingTag = missingTag;
        btn._missingText = missing;
        btn._totalCoin = totalCoin;
        btn._levelText = label;
        btn._levelHead = head;
        btn._coinAmt = amount;
        btn._coinPanel = coinPanel;
        btn._adPanel = adPanel;
        btn._button = button;

        LevelUpManager& m = o.AddComponent<LevelUpManager>();
        m._totalCoin = totalCoin;
        m._levelUpBtn = btn;
        m._levelData = level;
        m._levelValueCalc = addCalc(o);
        mng = m;
    });
    return mng;
}

// The three upgrade buttons along the upgrade panel and the group over them; the game player
// shows the panel when a play is set up and hides it at the first drag.
Ref<LevelUpGroupManager> BuildUpgrades(SceneObject& managers, const GameScreens& screens,
                                       const PlayStores& stores) {
    SceneObject& panel = *screens.levelUpPanel;
    std::vector<Ref<LevelUpManager>> mngs{
        UpgradeButton(panel, "SpinUpgrade", 1 / 6.0f, "SPIN ", stores.totalCoin, stores.spinLevel,
                      [](SceneObject& o) -> ILevelValueCalcurator& {
                          return o.AddComponent<SpinLevelCalcurator>();
                      }),
        UpgradeButton(panel, "FuelUpgrade", 0.5f, "FUEL ", stores.totalCoin, stores.fuelLevel,
                      [](SceneObject& o) -> ILevelValueCalcurator& {
                          return o.AddComponent<BoostLevelCalcurator>();
                      }),
        // The same curve as the play's reward, so the button shows the rate a play will pay.
        UpgradeButton(panel, "CoinUpgrade", 5 / 6.0f, "COIN x", stores.totalCoin, stores.coinLevel,
                      [](SceneObject& o) -> ILevelValueCalcurator& {
                          return o.AddComponent<RewardCoinRateCalcurator>();
                      })};
    Ref<LevelUpGroupManager> group;
    Child(managers, "LevelUpGroupManager", {}, [&](SceneObject& o) {
        LevelUpGroupManager& g = o.AddComponent<LevelUpGroupManager>();
        g._levelUpMngs = mngs;
        g._levelUpGroupPanel = screens.levelUpPanel;
        group = g;
    });
    return group;
}

// ---- The game player: thrower and drag input ------------------------------------------------

void BuildGamePlayer(SceneObject& root, Ref<DistanceMeasure> measure, const GameScreens& screens,
                     const PlayStores& stores, Ref<LevelUpGroupManager> levelUpGroup) {
    GamePlayer& player = root.AddComponent<GamePlayer>();
    player._levelUpGroup = levelUpGroup;
    player._distanceMeasuring = measure;
    player._dragManager = root.AddComponent<DragManager>();
    player._navToPlayView = screens.navToPlay;
    player._totalCoinText = screens.totalCoinText;
    player._resultView = screens.resultView;
    player._fuelMeterPanel = screens.fuelMeter;
    player._spinLevel = stores.spinLevel;
    player._fuelLevel = stores.fuelLevel;
    player._coinReward = stores.coinReward;
    player._playTimes = stores.playTimes;

    // The hand holds the weapon; the arms reach for it.
    static constexpr Vec3 GRIP{1.8f, -0.3f, 0.9f};
    SceneObject& man = Child(root, "Thrower", {0, 0, 0});
    GameLook::Give(man, Looks::ThrowerLegs);
    Child(man, "Body", {0, 2.6f, 0}, [](SceneObject& o) { GameLook::Give(o, Looks::ThrowerBody); });
    Child(man, "Head", {0, 4.6f, 0}, [](SceneObject& o) { GameLook::Give(o, Looks::ThrowerHead); });
    SceneObject& arms = Child(man, "Arms", {0, 3.8f, 0}, [](SceneObject& o) {
        GameLook::Give(o, [](SceneObject& a) { Looks::ThrowerArms(a, GRIP); });
    });
    SceneObject& hand = Child(arms, "Hand", GRIP);
    Child(man, "Tornado", {0, 0.5f, 0}, [](SceneObject& o) { AddEffect(o, effects::Tornado()); })
        .GetTransform()
        .SetLocalEulerAngles({-90, 0, 0});

    Animator& animator = man.AddComponent<Animator>(
        AnimatorDef{.states = {SwingState("Idle", "Arms", 2.0f, true, 0, 0),
                               SwingState("Hold", "Arms", 1.0f, true, -10, -10),
                               SwingState("Swing", "Arms", 0.6f, false, -10, 40)},
                    .defaultState = "Idle"});

    Thrower& thrower = man.AddComponent<Thrower>();
    // Round the feet, on the play's root: the ring does not turn with the thrower.
    Child(root, "SpeedRing", {0, 0.6f, 0}, [&](SceneObject& o) {
        o.AddComponent<SpeedRing>()._thrower = thrower;
        GameLook::Give(o, Looks::SpeedRing);
    });
    thrower._weaponPositionTf = hand;
    thrower._throwSpeedRate = THROW_SPEED_RATE;
    thrower._manAnimator = animator;
    thrower._tornadoEff = man.GetComponentInChildren<ParticleEffect>(true);
    player._thrower = thrower;
}

// ---- The stage ------------------------------------------------------------------------------

struct StageAssets {
    Template burst;
    Template sand;
};

// Pieces stand a little apart: when they turn solid together, touching neighbours would give
// the physics engine a burst of contacts to resolve in one step.
constexpr float PIECE_FIT = 0.9f;

// A dynamic body at rest without gravity: the first piece carries it, and the break gives it
// its mass and gravity.
RigidbodyDef RestingPieceBody() { return RigidbodyDef{.mass = 1, .useGravity = false}; }

// A brick wall: the root is its first brick and carries the body; the rest are children.
void BuildWall(SceneObject& root, const StageAssets& assets, int columns, int rows, Vec3 brick,
               Looks::PropPaint paint) {
    Obstruction& wall = root.AddComponent<Obstruction>();
    wall._explosionEff = assets.burst;
    const float left = -0.5f * brick.x * static_cast<float>(columns - 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const Vec3 at{left + brick.x * static_cast<float>(c),
                          brick.y * (0.5f + static_cast<float>(r)), 0};
            const int index = r * columns + c;
            const Vec3 size = brick * PIECE_FIT;
            if (index == 0) {
                root.AddComponent<BoxCollider>(BoxColliderDef{.center = at, .size = size});
                root.AddComponent<Rigidbody>(RestingPieceBody());
                GameLook::Give(
                    root, [=](SceneObject& o) { Looks::PropPiece(o, paint, index, size, at); });
                continue;
            }
            Child(root, "Brick", at, [&](SceneObject& o) {
                o.AddComponent<BoxCollider>(BoxColliderDef{.size = size});
                GameLook::Give(
                    o, [=](SceneObject& b) { Looks::PropPiece(b, paint, index, size, {}); });
            });
        }
    }
}

// A crate or barrier: an intact model that detects the hit, and its pre-broken pieces.
void BuildFirm(SceneObject& root, const StageAssets& assets, Vec3 size, int nx, int ny, int nz,
               Looks::PropPaint paint) {
    ObstructionFirm& firm = root.AddComponent<ObstructionFirm>();
    firm._explosionEff = assets.burst;
    // The intact model's collider joins this body, so its notices reach the component here.
    root.AddComponent<Rigidbody>(RestingPieceBody());
    SceneObject& normal = Child(root, "Normal", {0, size.y * 0.5f, 0}, [&](SceneObject& o) {
        o.AddComponent<BoxCollider>(BoxColliderDef{.size = size});
        GameLook::Give(o, [=](SceneObject& m) { Looks::PropModel(m, paint, size, {}); });
    });
    SceneObject& crashed = Child(root, "Crashed", {0, 0, 0});
    const Vec3 piece{size.x / static_cast<float>(nx), size.y / static_cast<float>(ny),
                     size.z / static_cast<float>(nz)};
    bool first = true;
    int index = 0;
    for (int y = 0; y < ny; ++y)
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                const Vec3 at{piece.x * (static_cast<float>(x) + 0.5f) - size.x * 0.5f,
                              piece.y * (static_cast<float>(y) + 0.5f),
                              piece.z * (static_cast<float>(z) + 0.5f) - size.z * 0.5f};
                Child(crashed, "Piece", at, [&](SceneObject& o) {
                    const Vec3 fit = piece * PIECE_FIT;
                    o.AddComponent<BoxCollider>(BoxColliderDef{.size = fit});
                    if (first) o.AddComponent<Rigidbody>(RestingPieceBody());
                    first = false;
                    GameLook::Give(o, [=, i = index++](SceneObject& p) {
                        Looks::PropPiece(p, paint, i, fit, {});
                    });
                });
            }
    firm._normalRoot = normal;
    firm._crashedRoot = crashed;
}

constexpr const char* START_MARKER = "StartPos";
constexpr float TILE_THICKNESS = 4;

// What the course is made of, placed as the weapon flies: ground tiles, the four standing props
// (brick wall, block tower, crate, barrier), the same four floating, and three kinds of fan.
struct CourseAssets {
    Template tile;
    std::vector<Template> groundProps;
    std::vector<Template> airProps;
    std::vector<Template> spectators;
};

enum class PropKind { Wall, Tower, Crate, Barrier };
constexpr PropKind PROP_KINDS[] = {PropKind::Wall, PropKind::Tower, PropKind::Crate,
                                   PropKind::Barrier};

const char* PropName(PropKind kind) {
    switch (kind) {
    case PropKind::Wall: return "Wall";
    case PropKind::Tower: return "Tower";
    case PropKind::Crate: return "Crate";
    case PropKind::Barrier: return "Barrier";
    }
    return "";
}

void BuildProp(SceneObject& o, const StageAssets& assets, PropKind kind) {
    using Looks::PropPaint;
    switch (kind) {
    case PropKind::Wall: BuildWall(o, assets, 3, 3, {1.8f, 1.8f, 0.8f}, PropPaint::Bricks); break;
    case PropKind::Tower: BuildWall(o, assets, 1, 7, {1.6f, 1.4f, 1.6f}, PropPaint::Blocks); break;
    case PropKind::Crate: BuildFirm(o, assets, {4, 4, 4}, 2, 2, 2, PropPaint::Crate); break;
    case PropKind::Barrier: BuildFirm(o, assets, {6, 3, 1}, 3, 2, 1, PropPaint::Barrier); break;
    }
}

CourseAssets BuildCourseAssets(SceneObject& prefabs, const StageAssets& assets) {
    CourseAssets out;
    out.tile = Prefab(prefabs, "GroundTile", [assets](SceneObject& o) {
        // Thick, so that nothing settles through it; its top is the object's y. The course's
        // field draws its face.
        static constexpr Vec3 CENTER{0, -TILE_THICKNESS * 0.5f, 0};
        static constexpr Vec3 SIZE{GROUND_WIDTH, TILE_THICKNESS, Course::TILE};
        o.AddComponent<BoxCollider>(BoxColliderDef{.center = CENTER, .size = SIZE});
        o.AddComponent<Ground>()._sandEffPref = assets.sand;
        GameLook::Give(o, [](SceneObject& g) {
            Looks::GroundTrees(g, SIZE, CENTER + Vec3{0, SIZE.y * 0.5f, 0});
        });
    });
    for (PropKind kind : PROP_KINDS) {
        out.groundProps.push_back(Prefab(prefabs, PropName(kind), [assets, kind](SceneObject& o) {
            BuildProp(o, assets, kind);
        }));
        out.airProps.push_back(Prefab(prefabs, std::string("Floating") + PropName(kind),
                                      [assets, kind](SceneObject& o) {
                                          BuildProp(o, assets, kind);
                                          GameLook::Give(o, Looks::Balloons);
                                      }));
    }
    static const char* const CHEERS[] = {"Cheer", "Wave", "Jump"};
    for (int i = 0; i < 3; ++i)
        out.spectators.push_back(Prefab(prefabs, "Spectator", [i](SceneObject& o) {
            const std::string cheer = CHEERS[i];
            Ref<SceneObject> arms = Child(o, "Arms", {0, 3.6f, 0});
            GameLook::Give(o, [arms](SceneObject& fan) { Looks::Fan(fan, arms); });
            const float length = 0.8f + 0.15f * static_cast<float>(i);
            o.AddComponent<Animator>(
                AnimatorDef{.states = {SwingState(cheer, "Arms", length, true, -160, -110)}});
            o.AddComponent<Spectator>()._animationName = cheer;
        }));
    return out;
}

struct CourseLinks {
    Ref<TargetFollowCamera> follow;
    Ref<PlayTimes> playTimes;
    Ref<BestDistance> best;
    Ref<WorldLabel> bestLabel;
};

void BuildStage(SceneObject& root, const CourseAssets& assets, const CourseLinks& links) {
    Stage& stage = root.AddComponent<Stage>();
    Ref<SceneObject> start = Child(root, START_MARKER, {0, 0, 0});
    Ref<SceneObject> goal = Child(root, "Goal", {0, 0, GOAL_METRES * UNITS_PER_METRE});
    stage._goal = goal;
    GameLook::Give(*goal, Looks::GoalArch);
    GameLook::Give(*start, Looks::StartPad);
    GameLook::Give(root, [start, goal](SceneObject& o) { Looks::CourseField(o, start, goal); });
    Child(root, "BestFlag", {}, [&](SceneObject& o) {
        BestFlag& flag = o.AddComponent<BestFlag>();
        flag._best = links.best;
        flag._label = links.bestLabel;
        flag._startMarker = start;
        GameLook::Give(o, Looks::BestFlag);
    });
    // The ground, the props and the crowd come as the weapon flies.
    Course& course = root.AddComponent<Course>();
    course._groundTile = assets.tile;
    course._groundProps = assets.groundProps;
    course._airProps = assets.airProps;
    course._spectators = assets.spectators;
    course._followCamera = links.follow;
    course._playTimes = links.playTimes;
}

// ---- Cameras and overlays -------------------------------------------------------------------

Camera& CameraAt(SceneObject& parent, std::string name, Vec3 position, Vec3 euler, float fov) {
    SceneObject& o = Child(parent, std::move(name), position, [&](SceneObject& c) {
        c.AddComponent<Camera>(CameraDef{.fieldOfView = fov});
    });
    o.GetTransform().SetLocalEulerAngles(euler);
    return *o.GetComponent<Camera>();
}

} // namespace

void BuildGameScene(Scene& scene) {
    // Debris falls at a true 9.81 m/s² on this scale; the weapon's gravity is its own.
    PhysicsWorld::Ensure(scene.GetEngine()).SetGravity({0, -9.81f * UNITS_PER_METRE, 0});
    SceneObject& managers = scene.Spawn("Managers");
    SceneObject& prefabs = scene.Spawn("Prefabs");
    prefabs.SetActive(false);

    // Effects made from templates at contacts and breaks.
    ChainsawAssets sawAssets{EffectTemplate(prefabs, "ToothSparks", effects::ToothSparks()),
                             EffectTemplate(prefabs, "BodyKnock", effects::BodyKnock())};
    StageAssets stageAssets{
        EffectTemplate(prefabs, "ObstructionBurst", effects::ObstructionBurst()),
        EffectTemplate(prefabs, "SandBurst", effects::SandBurst())};

    // The camera and its three framings.
    SceneObject& cameras = scene.Spawn("Cameras");
    Camera& main = CameraAt(cameras, "MainCamera", {-14, 10, -16}, {18, 40, 0}, 60);
    Ref<ViewOffset> shakenView = main.GetObject().AddComponent<ViewOffset>();
    Camera& title = CameraAt(cameras, "TitleCamera", {-14, 10, -16}, {18, 40, 0}, 60);
    Camera& human = CameraAt(cameras, "HumanCamera", {0, 9, -20}, {14, 0, 0}, 55);
    Camera& weapon = CameraAt(cameras, "WeaponCamera", {-5, 6, -16}, {12, 17, 0}, 62);
    Ref<TargetFollowCamera> followCamera;
    Child(managers, "TargetFollowCamera", {}, [&](SceneObject& o) {
        TargetFollowCamera& follow = o.AddComponent<TargetFollowCamera>();
        followCamera = follow;
        follow._mainCamera = main;
        follow._titleCamera = title;
        follow._humanCamera = human;
        follow._weaponCamera = weapon;
    });

    // The screens and the feedback on them.
    GameScreens screens = BuildGameScreens(scene);
    Child(managers, "UIEffector", {},
          [&](SceneObject& o) { o.AddComponent<UIEffector>()._perfectText = screens.perfectText; });
    Child(managers, "RemoteConfigDataStore", {},
          [](SceneObject& o) { o.AddComponent<RemoteConfigDataStore>(); });
    // The advertising side: the manager over the network, the pacing wait, the reward relay.
    Child(managers, "MediationManager", {}, [](SceneObject& o) {
        MediationManager& ads = o.AddComponent<MediationManager>();
        ads.androidAdUnits =
            AdUnits("sawfling-interstitial", {"sawfling-rewarded"}, "sawfling-banner");
        ads.iOSAdUnits =
            AdUnits("sawfling-ios-interstitial", {"sawfling-ios-rewarded"}, "sawfling-ios-banner");
    });
    Child(managers, "InterstitialTimeKeeper", {},
          [](SceneObject& o) { o.AddComponent<InterstitialTimeKeeper>(); });
    Child(managers, "RewardIntegrator", {},
          [](SceneObject& o) { o.AddComponent<RewardIntegrator>(); });
    Child(managers, "HapticActiveManager", {},
          [](SceneObject& o) { o.AddComponent<HapticActiveManager>(); });
    // The reminders while the game is in the background; the settings say hours or seconds.
    Child(managers, "NotificationManager", {}, [](SceneObject& o) {
        o.AddComponent<NotificationManager>().forDebug =
            Notifications::DebugSchedule(o.GetScene().GetEngine());
    });
    Ref<DistanceView> view = screens.distanceView;
    Ref<BestDistance> best;
    Child(managers, "BestDistance", {},
          [&](SceneObject& o) { best = o.AddComponent<BestDistance>(); });
    screens.resultView->_best = best;
    screens.resultView->_goalDistance = GOAL_METRES;

    // The economy: the balance, the play count, the three upgrade levels and the play's reward.
    PlayStores stores = BuildStores(managers);
    Child(managers, "TotalCoinApplyer", {}, [&](SceneObject& o) {
        TotalCoinApplyer& applyer = o.AddComponent<TotalCoinApplyer>();
        applyer._totalCoin = stores.totalCoin;
        applyer._totalCoinText = screens.totalCoinText;
    });
    Ref<LevelUpGroupManager> levelUpGroup = BuildUpgrades(managers, screens, stores);
    BuildMeasurement(managers, stores);

    // The weapon, the stage and the slow motion.
    Template chainsaw =
        Prefab(prefabs, "Chainsaw", [sawAssets](SceneObject& o) { BuildChainsaw(o, sawAssets); });
    Child(managers, "Weapons", {},
          [&](SceneObject& o) { o.AddComponent<Weapons>()._weaponPrefs = {chainsaw}; });
    Child(managers, "TimeScaler", {}, [](SceneObject& o) { o.AddComponent<TimeScaler>(); });

    // The start marker of the stage template stays for the scene's life, so distances are
    // measured from it whichever copy of the stage is in play.
    const CourseAssets courseAssets = BuildCourseAssets(prefabs, stageAssets);
    const CourseLinks links{followCamera, stores.playTimes, best, screens.bestFlagLabel};
    Template stage = scene.MakeTemplate(
        "Stage", [courseAssets, links](SceneObject& o) { BuildStage(o, courseAssets, links); });
    Ref<SceneObject> startMarker;
    for (Transform* child : stage.object->GetTransform().Children())
        if (child->GetObject().Name() == START_MARKER) startMarker = child->GetObject();
    Child(managers, "StageManager", {},
          [&](SceneObject& o) { o.AddComponent<StageManager>()._stages = {stage}; });

    Ref<DistanceMeasure> measure;
    Child(managers, "DistanceMeasure", {}, [&](SceneObject& o) {
        DistanceMeasure& m = o.AddComponent<DistanceMeasure>();
        m._startPos = startMarker;
        m._distanceView = view;
        // Well under the ground's surface (y 0): a weapon down there has left the course.
        m._killHeight = -50;
        measure = m;
    });

    // The play loop: the game player template and the sequencer that copies it.
    Template gamePlayer =
        scene.MakeTemplate("GamePlayer", [measure, screens, stores, levelUpGroup](SceneObject& o) {
            BuildGamePlayer(o, measure, screens, stores, levelUpGroup);
        });
    // The sound of it all, and the player's switch for it.
    Child(managers, "GameSounds", {}, [&](SceneObject& o) {
        GameSounds& sounds = o.AddComponent<GameSounds>();
        sounds._canvas = screens.canvas;
        sounds._totalCoinText = screens.totalCoinText;
        sounds._levelUpGroup = levelUpGroup;
        sounds._bestDistance = best;
        SoundToggle& toggle = o.AddComponent<SoundToggle>();
        toggle._button = screens.soundButton;
        toggle._label = screens.soundLabel;
        toggle._shownWith = screens.levelUpPanel;
    });
    Ref<GameSequencer> sequencer;
    Child(managers, "GameSequencer", {}, [&](SceneObject& o) {
        GameSequencer& s = o.AddComponent<GameSequencer>();
        s._gamePlayerPref = gamePlayer;
        s._resultView = screens.resultView;
        s._coinReward = stores.coinReward;
        s._totalCoin = stores.totalCoin;
        sequencer = s;
    });
    // The feedback that watches each play: the jolt of its breaks, its goal.
    Child(managers, "ViewShake", {}, [&](SceneObject& o) {
        ViewShake& shake = o.AddComponent<ViewShake>();
        shake._view = shakenView;
        shake._sequencer = sequencer;
    });
    Template confetti = Prefab(prefabs, "Confetti", [](SceneObject& o) {
        for (int i = 0; i < effects::CONFETTI_COLOURS; ++i)
            Child(o, "Confetti", {static_cast<float>(i - 1) * 8, GoalCelebration::BANNER_HEIGHT, 0},
                  [i](SceneObject& c) { AddEffect(c, effects::Confetti(i)); })
                .GetTransform()
                .SetLocalEulerAngles({-90, 0, 0}); // upward
    });
    Child(managers, "GoalCelebration", {}, [&](SceneObject& o) {
        GoalCelebration& goal = o.AddComponent<GoalCelebration>();
        goal._sequencer = sequencer;
        goal._measure = measure;
        goal._confetti = confetti;
        goal._goalText = screens.goalText;
        goal._banner = screens.goalBanner;
    });
}
