#include "app/Bot.h"

#include "engine/core/Math.h"
#include "engine/core/Screen.h"
#include "engine/input/ScriptedTouchSource.h"

#include <cmath>

namespace {
// Drag events needed for a full-speed throw at the default spin-up count, and the release
// threshold of the play wiring: a touch of at most this many events lets nothing go.
constexpr int FULL_SPEED_EVENTS = 200;
constexpr int RELEASE_EVENTS = 15;
// The slow motion after the throw lasts a real second; boosting in it is wasted on the camera.
constexpr int SLOW_MOTION_FRAMES = 60;
// Frames spent reading the result before tapping next.
constexpr int READ_RESULT_MIN = 20;
constexpr int READ_RESULT_MAX = 50;
// Frames spent looking at the upgrade buttons before each tap.
constexpr int READ_UPGRADES_MIN = 8;
constexpr int READ_UPGRADES_MAX = 25;
// Share of upgrade visits showing a rewarded offer, in percent, in which the bot takes one.
constexpr int REWARDED_PERCENT = 30;
// Taps per visit of the upgrade screen, as a player would spend them: a rich player still buys
// a handful and then plays, rather than tapping one level at a time through a fortune.
constexpr int UPGRADE_TAPS_MIN = 3;
constexpr int UPGRADE_TAPS_MAX = 12;
// Frames before touching the game again once a full-screen ad has gone.
constexpr int AFTER_AD_MIN = 10;
constexpr int AFTER_AD_MAX = 30;
} // namespace

Bot::Bot(ScriptedTouchSource& finger, const Screen& screen, uint64_t seed, BotStyle style)
    : _finger(&finger), _screen(&screen), _draws(seed), _style(style) {}

uint64_t Bot::Next() { return _draws.Next(); }

int Bot::Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
}

void Bot::StartSpin() {
    PlanSpin();
    _press = 0;
    _countdown = _spin.front().waitBefore;
    _phase = State::Spin;
}

// Buys while anything is affordable, in a seeded order, up to the visit's number of taps; if the
// visit's roll allows it, one rewarded offer once nothing is affordable or as the last tap. Each
// tap is a press one frame and the release the next.
bool Bot::StepUpgrades(const BotView& view) {
    if (_down) {
        _finger->Release();
        _down = false;
        _countdown = Between(READ_UPGRADES_MIN, READ_UPGRADES_MAX);
        return false;
    }
    if (_held >= 0) {
        // The pick stands; the tap waits until the button takes taps again.
        const std::vector<BotView::Upgrade> upgrades = view.Upgrades();
        if (static_cast<size_t>(_held) >= upgrades.size()) {
            _held = -1;
            return false;
        }
        const BotView::Upgrade& held = upgrades[static_cast<size_t>(_held)];
        if (held.settling) return false;
        _held = -1;
        _finger->Press(held.at.x, held.at.y);
        _down = true;
        return false;
    }
    if (_countdown-- > 0) return false;
    if (_tapsLeft <= 0) return true;
    const std::vector<BotView::Upgrade> upgrades = view.Upgrades();
    std::vector<const BotView::Upgrade*> buys, offers;
    for (const BotView::Upgrade& u : upgrades)
        if (u.interactable) (u.offersAd ? offers : buys).push_back(&u);
    if (!offers.empty() && !_offerSeen) {
        // Decided when the visit first shows an offer: a rich player may never see one.
        _offerSeen = true;
        _wantsRewarded = Between(0, 99) < REWARDED_PERCENT;
    }
    const BotView::Upgrade* pick = nullptr;
    // The visit's last tap goes to a wanted offer even while coins could still buy.
    const bool takeOffer = _wantsRewarded && !offers.empty() && (buys.empty() || _tapsLeft == 1);
    if (takeOffer) {
        pick = offers[Next() % offers.size()];
        _wantsRewarded = false;
    } else if (!buys.empty()) {
        pick = buys[Next() % buys.size()];
    }
    if (!pick) return true;
    --_tapsLeft;
    if (pick->settling) {
        _held = static_cast<int>(pick - upgrades.data());
        return false;
    }
    _finger->Press(pick->at.x, pick->at.y);
    _down = true;
    return false;
}

void Bot::PlanSpin() {
    _spin.clear();
    // Counted events of a touch are its start plus one per frame of movement.
    int target;
    if (_style == BotStyle::FullSpeed) {
        target = FULL_SPEED_EVENTS + Between(5, 20);
    } else {
        const int roll = Between(0, 99);
        if (roll < 45)
            target = FULL_SPEED_EVENTS + Between(0, 30);
        else if (roll < 85)
            target = Between(60, FULL_SPEED_EVENTS - 1);
        else
            target = Between(RELEASE_EVENTS + 1, 59);
        if (Between(0, 99) < 20) {
            // A first touch let go too early: the thrower keeps spinning and waits for more.
            const int shortEvents = Between(4, RELEASE_EVENTS);
            _spin.push_back({.waitBefore = Between(10, 40), .moves = shortEvents - 1});
            target = std::max(target - shortEvents, RELEASE_EVENTS + 1);
        }
    }
    _spin.push_back(
        {.waitBefore = _spin.empty() ? Between(10, 40) : Between(5, 30), .moves = target - 1});
}

void Bot::PlanBoosts() {
    _boosts.clear();
    const int presses = _style == BotStyle::FullSpeed ? 3 : Between(1, 5);
    for (int i = 0; i < presses; ++i) {
        const int wait = i == 0 ? SLOW_MOTION_FRAMES + Between(10, 70) : Between(15, 60);
        _boosts.push_back({.waitBefore = wait, .holds = Between(20, 80)});
    }
}

void Bot::MoveFinger() {
    _angle += 0.35f;
    const float r = 0.12f * static_cast<float>(_screen->Width());
    _finger->MoveTo(_cx + r * std::cos(_angle), _cy + r * std::sin(_angle));
}

bool Bot::StepPresses(std::vector<Press>& presses) {
    if (_press >= presses.size()) return true;
    Press& p = presses[_press];
    if (!_down) {
        if (_countdown-- > 0) return false;
        const float w = static_cast<float>(_screen->Width());
        const float h = static_cast<float>(_screen->Height());
        _cx = w * (0.35f + 0.3f * static_cast<float>(Between(0, 100)) / 100.0f);
        _cy = h * (0.3f + 0.3f * static_cast<float>(Between(0, 100)) / 100.0f);
        _angle = 0;
        _finger->Press(_cx + 0.12f * w, _cy);
        _down = true;
        return false;
    }
    if (p.moves > 0) {
        --p.moves;
        MoveFinger();
        return false;
    }
    if (p.holds > 0) {
        --p.holds; // held still: stationary frames count no drag events
        return false;
    }
    _finger->Release();
    _down = false;
    if (++_press < presses.size()) _countdown = presses[_press].waitBefore;
    return _press >= presses.size();
}

// A press at the button's centre one frame and the release the next, as a finger taps.
void Bot::TapNext(const BotView& view) {
    if (_down) {
        if (!view.NextButton()) return;
        _finger->Release();
        _down = false;
        _countdown = -1; // tapped: wait for the next play
        return;
    }
    if (_countdown < 0) return;
    const std::optional<Vec3> nextButton = view.NextButton();
    if (!nextButton || _countdown-- > 0) return;
    _finger->Press(nextButton->x, nextButton->y);
    _down = true;
}

void Bot::BeforeFrame(const PlayReport& report, const BotView& view) {
    const int play = static_cast<int>(report.Records().size()) + 1;
    if (play != _play && report.CurrentPhase() == PlayReport::Phase::Waiting) {
        _play = play;
        _phase = State::Planning;
    }
    if (_closingAd) {
        _finger->Release();
        _down = false;
        _closingAd = false;
    }
    // A full-screen ad takes every touch, as on a phone: close it the moment it lets itself be
    // closed, then wait a moment.
    if (view.AdOnScreen()) {
        _adWasUp = true;
        if (_down) return;
        if (const std::optional<Vec3> close = view.AdCloseButton()) {
            _finger->Press(close->x, close->y);
            _down = _closingAd = true;
        }
        return;
    }
    if (_adWasUp) {
        _adWasUp = false;
        _pause = Between(AFTER_AD_MIN, AFTER_AD_MAX);
    }
    if (_pause > 0) {
        --_pause;
        return;
    }
    switch (_phase) {
    case State::Planning:
        if (_style == BotStyle::Varied) {
            _wantsRewarded = false;
            _offerSeen = false;
            _tapsLeft = Between(UPGRADE_TAPS_MIN, UPGRADE_TAPS_MAX);
            _held = -1;
            _countdown = Between(READ_UPGRADES_MIN, READ_UPGRADES_MAX);
            _phase = State::Upgrades;
            break;
        }
        StartSpin();
        [[fallthrough]];
    case State::Spin:
        if (StepPresses(_spin)) _phase = State::AwaitThrow;
        break;
    case State::Upgrades:
        if (StepUpgrades(view)) StartSpin();
        break;
    case State::AwaitThrow:
        if (report.CurrentPhase() == PlayReport::Phase::Thrown) {
            PlanBoosts();
            _press = 0;
            _countdown = _boosts.front().waitBefore;
            _phase = State::Flight;
        }
        break;
    case State::Flight:
        if (report.CurrentPhase() == PlayReport::Phase::Ended || StepPresses(_boosts))
            _phase = State::Done;
        break;
    case State::Done:
    case State::Result: break;
    }
    if (report.CurrentPhase() != PlayReport::Phase::Ended) return;
    if (_phase != State::Result) {
        // The play is over: lift a boosting finger, read the result, then go on.
        if (_down) {
            _finger->Release();
            _down = false;
        }
        _phase = State::Result;
        _countdown = Between(READ_RESULT_MIN, READ_RESULT_MAX);
        return;
    }
    TapNext(view);
}
