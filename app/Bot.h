// The headless player: it plays whole plays through the same touch path as a script (a few taps
// on the upgrade buttons it can afford and now and then on a rewarded offer, press, drag frames,
// release, boost presses in flight, a tap on the result's next button), with every choice drawn
// from its seed, so a seed always plays the same game. While a full-screen ad covers the screen
// it touches nothing but the ad's close button, as soon as a tap there closes the ad. Like a
// player it waits for a button that has just changed to settle before tapping it.
#pragma once

#include "app/PlayReport.h"
#include "engine/core/Math.h"
#include "engine/core/SplitMix.h"

#include <cstdint>
#include <optional>
#include <vector>

class Screen;
class ScriptedTouchSource;

enum class BotStyle {
    // Upgrades bought when affordable, a few taps a visit, a rewarded level-up now and then;
    // some releases below the threshold, most above, some at full speed.
    Varied,
    // Every play spun to the limit and boosted, never upgraded: the benchmark's standard play.
    FullSpeed,
};

// What the bot sees of the screen before a frame. Each part is read only when the bot's move
// needs it: laying out the buttons every frame would cost more than the bot's whole choice. The
// parts read the screen as the last frame left it, so when they are read makes no difference.
class BotView {
public:
    struct Upgrade {
        Vec3 at;                   // on-screen centre
        bool interactable = false; // affordable, or offering its ad
        bool offersAd = false;     // the ad panel shows
        bool settling = false;     // its mode changed a moment ago: a tap now would not count
    };
    virtual ~BotView() = default;
    // The result's next button, while it shows.
    virtual std::optional<Vec3> NextButton() const = 0;
    // The upgrade buttons, while their panel shows.
    virtual std::vector<Upgrade> Upgrades() const = 0;
    // A full-screen ad covers the game.
    virtual bool AdOnScreen() const = 0;
    // The ad's close button, when a tap in the coming frame closes the ad (an interstitial's
    // countdown over, a rewarded ad's reward granted).
    virtual std::optional<Vec3> AdCloseButton() const = 0;
};

class Bot {
public:
    // Presses `finger` on `screen` (both outlive the bot).
    Bot(ScriptedTouchSource& finger, const Screen& screen, uint64_t seed,
        BotStyle style = BotStyle::Varied);

    // Decides the touches of the frame about to run from the phase of the followed play and
    // what is on screen.
    void BeforeFrame(const PlayReport& report, const BotView& view);

private:
    struct Press {
        int waitBefore = 0; // frames with the finger up before pressing
        int moves = 0;      // frames of movement (drag) while down
        int holds = 0;      // frames held still while down
    };
    enum class State { Planning, Upgrades, Spin, AwaitThrow, Flight, Done, Result };

    uint64_t Next();
    int Between(int lo, int hi); // inclusive
    void StartSpin();
    void PlanSpin();
    bool StepUpgrades(const BotView& view); // true once done
    void PlanBoosts();
    bool StepPresses(std::vector<Press>& presses); // true once all are played
    void MoveFinger();
    void TapNext(const BotView& view);

    ScriptedTouchSource* _finger;
    const Screen* _screen;
    SplitMix _draws;
    BotStyle _style;
    State _phase = State::Planning;
    int _play = 0;
    std::vector<Press> _spin;
    std::vector<Press> _boosts;
    size_t _press = 0;
    int _countdown = 0;
    int _pause = 0; // frames left alone after a full-screen ad
    bool _adWasUp = false;
    bool _closingAd = false;     // the finger is down on the ad's close button
    bool _wantsRewarded = false; // this visit may take one rewarded level-up
    bool _offerSeen = false;     // this visit has shown a rewarded offer
    int _tapsLeft = 0;           // upgrade taps this visit may still make
    int _held = -1; // the upgrade picked, waiting for its mode to settle before the tap
    bool _down = false;
    float _angle = 0; // the finger circles while it drags, so every frame moves it
    float _cx = 0, _cy = 0;
};
