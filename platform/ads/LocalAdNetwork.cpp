/*
 * Simulates an ads network in-process: requests take the mutex, change the unit, overlay or banner
 * state and queue timed tasks, and one worker thread runs those tasks and raises the events. Tasks
 * start with the mutex released, so a callback may call back into the network. Schedule, Load,
 * ShowFullScreen, LoadBanner and the random draws expect the caller to hold it. Time comes from
 * the steady clock or, in stepped mode, moves only through AdvanceTo, which waits for the worker.
 */
#include "platform/ads/LocalAdNetwork.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Every span the network waits: an hour is far more than any ad takes, and a bound keeps each
// due time finite, so that comparisons with it can come true.
constexpr float LONGEST_SECONDS = 3600;

// Within [low, high]; NaN, which no comparison bounds, takes the default.
float Pulled(float value, float low, float high, float fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// Settings out of range are pulled in rather than refused: a fill rate of 1.2 means "always".
LocalAdNetworkSettings Normalised(LocalAdNetworkSettings s) {
    const LocalAdNetworkSettings d;
    auto seconds = [](float value, float low, float fallback) {
        return Pulled(value, low, LONGEST_SECONDS, fallback);
    };
    s.fillRate = Pulled(s.fillRate, 0.0f, 1.0f, d.fillRate);
    s.minLatencySeconds = seconds(s.minLatencySeconds, 0, d.minLatencySeconds);
    // The upper latency is never below the lower: 2 and 1 become 2 and 2, a constant wait.
    s.maxLatencySeconds =
        std::max(s.minLatencySeconds, seconds(s.maxLatencySeconds, 0, d.maxLatencySeconds));
    s.initDelaySeconds = seconds(s.initDelaySeconds, 0, d.initDelaySeconds);
    s.interstitialCountdownSeconds =
        seconds(s.interstitialCountdownSeconds, 0, d.interstitialCountdownSeconds);
    s.rewardedWatchSeconds = seconds(s.rewardedWatchSeconds, 0, d.rewardedWatchSeconds);
    // The floor is above zero because a failed banner load queues its own retry: with no wait, the
    // retries would stay due at the same moment and AdvanceTo would never catch up.
    s.bannerRetrySeconds = seconds(s.bannerRetrySeconds, 0.1f, d.bannerRetrySeconds);
    s.bannerRefreshSeconds = seconds(s.bannerRefreshSeconds, 0, d.bannerRefreshSeconds);
    return s;
}
} // namespace

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings)
    : _settings(Normalised(settings)), _rng(settings.seed), _start(SteadySeconds()) {
    // Started in the body, once the members are initialised, because Run reads the settings, queue
    // and flags straight away.
    _worker = std::thread([this] { Run(); });
    _workerId = _worker.get_id();
}

// A task under way is finished, but those still queued are dropped and their events never raised.
// The join means the network must not be destroyed from one of its own callbacks.
LocalAdNetwork::~LocalAdNetwork() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _caughtUp.notify_all();
    _worker.join();
}

double LocalAdNetwork::NowLocked() const {
    return _settings.steppedClock ? _steppedNow : SteadySeconds() - _start;
}

double LocalAdNetwork::Now() const {
    std::lock_guard lock(_mutex);
    return NowLocked();
}

// The due time is absolute: a delay of 0.5 asked for at 2 s is due at 2.5. A delay of 0 still goes
// through the queue, so the event arrives from the worker and not inside the request that caused
// it.
void LocalAdNetwork::Schedule(double delay, std::function<void()> work) {
    _tasks.push({NowLocked() + delay, _order++, std::move(work)});
    _wake.notify_one();
}

// 53 random bits: the same numbers on every standard library, unlike the distributions.
static double Uniform(std::mt19937_64& rng) { return double(rng() >> 11) * 0x1.0p-53; }

float LocalAdNetwork::Latency() {
    return _settings.minLatencySeconds +
           float(Uniform(_rng)) * (_settings.maxLatencySeconds - _settings.minLatencySeconds);
}

// Draws lie in [0, 1), so with the strict comparison a rate of 0 never fills and a rate of 1
// always does.
bool LocalAdNetwork::Fills() { return Uniform(_rng) < _settings.fillRate; }

void LocalAdNetwork::SetSdkKey(std::string key) {
    std::lock_guard lock(_mutex);
    _key = std::move(key);
}

void LocalAdNetwork::InitializeSdk() {
    std::unique_lock lock(_mutex);
    if (_initialized) {
        // A late caller still hears that the network is ready.
        Schedule(0, [this] { OnSdkInitializedEvent.Raise(AdSdkConfiguration{"local"}); });
        return;
    }
    // The event already queued answers this caller too.
    if (_initialising) return;
    _initialising = true;
    Schedule(_settings.initDelaySeconds, [this] {
        {
            std::lock_guard taskLock(_mutex);
            // Set before the event is raised, so a listener that loads an ad at once is not
            // refused as NotInitialized.
            _initialized = true;
            _initialising = false;
        }
        OnSdkInitializedEvent.Raise(AdSdkConfiguration{"local"});
    });
}

bool LocalAdNetwork::IsInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

void LocalAdNetwork::Load(UnitMap& units, const std::string& id, AdEvent<std::string>& loaded,
                          AdEvent<std::string, int>& failed) {
    auto fail = [&failed, id](int code) { return [&failed, id, code] { failed.Raise(id, code); }; };
    if (id.empty()) return Schedule(0, fail(AdErrorCode::InvalidAdUnit));
    if (!_initialized) return Schedule(0, fail(AdErrorCode::NotInitialized));
    FullScreenUnit& unit = units[id];
    // A repeat during a load is answered by that load's event; a repeat after it gets no event, so
    // the caller must ask for readiness.
    if (unit.loading || unit.loaded) return; // one ad per unit, as networks cache them
    unit.loading = true;
    // Both numbers are drawn at the request, latency first, so they follow the seed and the order
    // of draws and not the moment the task runs.
    float latency = Latency();
    bool fill = Fills();
    // The map and events are captured by reference: they are members, and the destructor joins the
    // worker before they go.
    Schedule(latency, [this, &units, &loaded, &failed, id, fill] {
        {
            std::lock_guard taskLock(_mutex);
            FullScreenUnit& u = units[id];
            u.loading = false;
            u.loaded = fill;
        }
        if (fill)
            loaded.Raise(id);
        else
            failed.Raise(id, AdErrorCode::NoFill);
    });
}

void LocalAdNetwork::LoadInterstitial(const std::string& adUnitId) {
    std::lock_guard lock(_mutex);
    Load(_interstitials, adUnitId, OnInterstitialLoadedEvent, OnInterstitialLoadFailedEvent);
}

void LocalAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
    std::lock_guard lock(_mutex);
    Load(_rewarded, adUnitId, OnRewardedAdLoadedEvent, OnRewardedAdLoadFailedEvent);
}

bool LocalAdNetwork::IsInterstitialReady(const std::string& adUnitId) const {
    std::lock_guard lock(_mutex);
    auto it = _interstitials.find(adUnitId);
    return it != _interstitials.end() && it->second.loaded;
}

bool LocalAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
    std::lock_guard lock(_mutex);
    auto it = _rewarded.find(adUnitId);
    return it != _rewarded.end() && it->second.loaded;
}

void LocalAdNetwork::ShowFullScreen(AdOverlayKind kind, UnitMap& units, const std::string& id,
                                    AdEvent<std::string, int>& failedToDisplay) {
    auto fail = [&failedToDisplay, id](int code) {
        return [&failedToDisplay, id, code] { failedToDisplay.Raise(id, code); };
    };
    // Tested before readiness and before the ad is used up, so a unit refused because another ad
    // is up keeps its loaded ad.
    if (_overlay.kind != AdOverlayKind::None) return Schedule(0, fail(AdErrorCode::AlreadyShowing));
    auto it = units.find(id);
    if (it == units.end() || !it->second.loaded) return Schedule(0, fail(AdErrorCode::NotReady));
    it->second.loaded = false; // a shown ad is used up
    bool rewarded = kind == AdOverlayKind::Rewarded;
    float countdown =
        rewarded ? _settings.rewardedWatchSeconds : _settings.interstitialCountdownSeconds;
    // Ties the countdown task to this overlay. If ad 1 is closed early and ad 2 opens, the first
    // task finds serial 2 and does nothing.
    uint64_t serial = ++_overlaySerial;
    _overlay = {kind, id, serial, NowLocked() + countdown, false};
    if (rewarded) Schedule(0, [this, id] { OnRewardedAdDisplayedEvent.Raise(id); });
    Schedule(countdown, [this, serial] { CountdownOver(serial); });
}

void LocalAdNetwork::ShowInterstitial(const std::string& adUnitId) {
    std::lock_guard lock(_mutex);
    ShowFullScreen(AdOverlayKind::Interstitial, _interstitials, adUnitId,
                   OnInterstitialFailedToDisplayEvent);
}

void LocalAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
    std::lock_guard lock(_mutex);
    ShowFullScreen(AdOverlayKind::Rewarded, _rewarded, adUnitId, OnRewardedAdFailedToDisplayEvent);
}

// Runs as a task and takes the mutex itself. Kind and id are copied out under it because the
// events are raised after it is released, when the overlay may already be cleared.
void LocalAdNetwork::CountdownOver(uint64_t serial) {
    AdOverlayKind kind;
    std::string id;
    bool grant = false;
    bool close = false;
    {
        std::lock_guard lock(_mutex);
        if (_overlay.kind == AdOverlayKind::None || _overlay.serial != serial) return; // closed
        kind = _overlay.kind;
        id = _overlay.adUnitId;
        if (kind == AdOverlayKind::Rewarded) {
            _overlay.rewardGranted = true;
            grant = true;
        }
        close = _settings.autoClose;
        if (close) _overlay = {};
    }
    // The reward goes out before the hidden event, so a listener knows of it by the time the ad
    // closes.
    if (grant) OnRewardedAdReceivedRewardEvent.Raise(id, _settings.reward);
    if (!close) return;
    if (kind == AdOverlayKind::Rewarded)
        OnRewardedAdHiddenEvent.Raise(id);
    else
        OnInterstitialHiddenEvent.Raise(id);
}

// Returns whether an ad was closed. An interstitial whose countdown ends at 5 s refuses at 3 s; a
// rewarded ad closes at any time, but before its countdown ends this forfeits the reward, as the
// countdown task no longer finds its overlay.
bool LocalAdNetwork::Close() {
    std::lock_guard lock(_mutex);
    Overlay closing = _overlay;
    if (closing.kind == AdOverlayKind::None) return false;
    if (closing.kind == AdOverlayKind::Interstitial && NowLocked() < closing.countdownEnd)
        return false;
    _overlay = {};
    if (closing.kind == AdOverlayKind::Rewarded)
        Schedule(0, [this, id = closing.adUnitId] { OnRewardedAdHiddenEvent.Raise(id); });
    else
        Schedule(0, [this, id = closing.adUnitId] { OnInterstitialHiddenEvent.Raise(id); });
    return true;
}

bool LocalAdNetwork::CountdownOverBy(double seconds) const {
    std::lock_guard lock(_mutex);
    // The same sum as the countdown task's due time, so this agrees with the task exactly.
    return _overlay.kind != AdOverlayKind::None && _overlay.countdownEnd <= seconds;
}

bool LocalAdNetwork::Click() {
    std::lock_guard lock(_mutex);
    if (_overlay.kind != AdOverlayKind::Rewarded) return false;
    Schedule(0, [this, id = _overlay.adUnitId] { OnRewardedAdClickedEvent.Raise(id); });
    return true;
}

void LocalAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    if (adUnitId.empty()) return;
    std::lock_guard lock(_mutex);
    // Creating the same banner again only moves it; a second load here would start a second chain
    // of retries and refreshes.
    auto [it, created] = _banners.try_emplace(adUnitId);
    it->second.position = position;
    if (created) LoadBanner(adUnitId, Latency());
}

// A banner keeps trying until it fills, then refreshes; a failed refresh keeps the ad it has.
void LocalAdNetwork::LoadBanner(const std::string& id, double delay) {
    bool fill = Fills();
    Schedule(delay, [this, id, fill] {
        bool loaded = false;
        {
            std::lock_guard lock(_mutex);
            auto it = _banners.find(id);
            if (it == _banners.end()) return;
            // Start-up is checked when the task runs, so a banner may be created before the
            // network is ready: it retries until both conditions hold.
            if (_initialized && fill) {
                it->second.loaded = loaded = true;
                if (_settings.bannerRefreshSeconds > 0)
                    LoadBanner(id, _settings.bannerRefreshSeconds + Latency());
            } else {
                LoadBanner(id, _settings.bannerRetrySeconds);
            }
        }
        // Raised with the mutex released, so a listener can call ShowBanner, which takes it.
        if (loaded) OnBannerAdLoadedEvent.Raise(id);
    });
}

void LocalAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) {
    std::lock_guard lock(_mutex);
    if (auto it = _banners.find(adUnitId); it != _banners.end()) it->second.background = color;
}

void LocalAdNetwork::ShowBanner(const std::string& adUnitId) {
    std::lock_guard lock(_mutex);
    auto it = _banners.find(adUnitId);
    if (it == _banners.end()) return; // not created yet: its loaded event brings the next show
    it->second.shown = true;
    // One banner is drawn at a time: Snapshot looks up just this id, so the latest one shown
    // replaces the one before.
    _shownBanner = adUnitId;
}

AdScreen LocalAdNetwork::Snapshot() const {
    std::lock_guard lock(_mutex);
    AdScreen screen;
    if (_overlay.kind != AdOverlayKind::None) {
        double left = std::max(0.0, _overlay.countdownEnd - NowLocked());
        bool rewarded = _overlay.kind == AdOverlayKind::Rewarded;
        // The close button follows the same rule as Close: at once for a rewarded ad, at zero
        // seconds left for an interstitial.
        screen.overlay = {_overlay.kind, _overlay.adUnitId, float(left), rewarded || left <= 0,
                          _overlay.rewardGranted};
    }
    if (auto it = _banners.find(_shownBanner); it != _banners.end()) {
        const Banner& b = it->second;
        screen.banner = {b.shown && b.loaded, it->first, b.position, _settings.bannerHeight,
                         b.background};
    }
    return screen;
}

// Runs the tasks due by `seconds` on the worker and returns when they are done, including those
// they queue themselves. Advancing to 10 with a banner load due at 2 and a retry span of 5: if the
// loads fail, tasks run at 2 and 7, and the one for 12 stays queued. A callback must not wait for
// the calling thread, which is blocked here.
void LocalAdNetwork::AdvanceTo(double seconds) {
    SF_ASSERT(_settings.steppedClock, "AdvanceTo needs the stepped clock");
    SF_ASSERT(std::this_thread::get_id() != _workerId, "AdvanceTo from the network's own thread");
    std::unique_lock lock(_mutex);
    // An earlier time than before is ignored, so the clock never runs backwards.
    _target = std::max(_target, seconds);
    auto caughtUp = [&] {
        // The queue alone is not enough: a running task has already been popped and may still
        // queue more work that is due.
        return _stop || (!_busy && (_tasks.empty() || _tasks.top().due > _target));
    };
    // Most frames have nothing due: the clock just moves, and the worker sleeps on.
    if (!caughtUp()) {
        _advancing = true;
        _wake.notify_one();
        _caughtUp.wait(lock, caughtUp);
        _advancing = false;
    }
    _steppedNow = std::max(_steppedNow, _target);
}

void LocalAdNetwork::Run() {
    std::unique_lock lock(_mutex);
    while (!_stop) {
        bool due = false;
        if (!_tasks.empty()) {
            if (_settings.steppedClock) {
                // Tasks wait for AdvanceTo even when their time has come, so in stepped mode
                // events are raised only while its caller is blocked.
                due = _advancing && _tasks.top().due <= _target;
            } else {
                double wait = _tasks.top().due - NowLocked();
                due = wait <= 0;
                if (!due) {
                    // Ends at the due time or when Schedule signals new work; either way the loop
                    // looks again, since the new task may be due sooner.
                    _wake.wait_for(lock, std::chrono::duration<double>(wait));
                    continue;
                }
            }
        }
        if (!due) {
            // Nothing is due, so a waiting AdvanceTo can check again. The mutex is held from the
            // test up to the wait, so a task queued in between cannot be missed.
            _caughtUp.notify_all();
            _wake.wait(lock);
            continue;
        }
        Task task = _tasks.top();
        _tasks.pop();
        // The clock moves to the task's own due time and not to the target, so delays the task
        // asks for count from there.
        if (_settings.steppedClock) _steppedNow = std::max(_steppedNow, task.due);
        _busy = true;
        // Released for the task, which takes the mutex itself and whose callbacks may make new
        // requests; holding it would deadlock.
        lock.unlock();
        task.work();
        lock.lock();
        _busy = false;
    }
}
