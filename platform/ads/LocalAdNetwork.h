// The program's ads network: house ads with a simulated fill rate and load latency from a
// seeded generator, shown as full-screen overlays that the window draws, and a banner strip.
// Every event is raised on the network's own worker thread. With a stepped clock the network's
// time moves only through AdvanceTo, which waits until the events due by then are delivered, so
// headless runs are the same for the same seed.
#pragma once

#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdScreen.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

struct LocalAdNetworkSettings {
    float fillRate = 0.9f; // chance that a load gets an ad, 0..1
    float minLatencySeconds = 0.5f;
    float maxLatencySeconds = 2.0f;
    float initDelaySeconds = 0.3f;
    uint64_t seed = 1;
    float interstitialCountdownSeconds = 5; // before the close button comes up
    float rewardedWatchSeconds = 5;         // of watching before the reward
    // Headless: close each ad by itself once its countdown is over (after the reward).
    bool autoClose = false;
    float bannerRetrySeconds = 10;   // a banner load without fill tries again after this
    float bannerRefreshSeconds = 30; // a shown banner loads a fresh ad this often; 0: never
    float bannerHeight = 150;        // reference units (50 points on a 3x phone)
    AdReward reward{"coin", 1};
    bool steppedClock = false;
};

class LocalAdNetwork final : public AdNetwork {
public:
    explicit LocalAdNetwork(LocalAdNetworkSettings settings = {});
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void SetSdkKey(std::string key) override;
    // The local network serves house ads and has no account to check, so any key (or none)
    // starts it; the key is only kept, never logged.
    void InitializeSdk() override;

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) override;
    void ShowBanner(const std::string& adUnitId) override;

    // Any thread: a copy of what is on screen now.
    AdScreen Snapshot() const;
    bool IsInitialized() const;
    // The close button: ends the overlay (a rewarded one before its reward grants nothing).
    // False when nothing is up or an interstitial's countdown is still running.
    bool Close();
    // A full-screen ad is up whose countdown is over once the clock reaches `seconds`: an
    // interstitial that Close() then closes, a rewarded ad whose reward is then granted.
    bool CountdownOverBy(double seconds) const;
    // A tap on a rewarded ad's body; false when none is up.
    bool Click();

    // The network's clock in seconds since it was made.
    double Now() const;
    bool SteppedClock() const { return _settings.steppedClock; }
    // Stepped clock only, never from the network's own thread: moves the clock to `seconds`
    // and returns once every event due by then has been delivered.
    void AdvanceTo(double seconds);

private:
    struct Task {
        double due;
        uint64_t order;
        std::function<void()> work;
    };
    struct Later {
        bool operator()(const Task& a, const Task& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    struct FullScreenUnit {
        bool loading = false;
        bool loaded = false;
    };
    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        AdColor background;
        bool loaded = false;
        bool shown = false;
    };
    struct Overlay {
        AdOverlayKind kind = AdOverlayKind::None;
        std::string adUnitId;
        uint64_t serial = 0;
        double countdownEnd = 0;
        bool rewardGranted = false;
    };
    using UnitMap = std::map<std::string, FullScreenUnit, std::less<>>;

    // All with _mutex held.
    void Schedule(double delay, std::function<void()> work);
    double NowLocked() const;
    float Latency();
    bool Fills();
    void Load(UnitMap& units, const std::string& id, AdEvent<std::string>& loaded,
              AdEvent<std::string, int>& failed);
    void LoadBanner(const std::string& id, double delay);
    void ShowFullScreen(AdOverlayKind kind, UnitMap& units, const std::string& id,
                        AdEvent<std::string, int>& failedToDisplay);
    void CountdownOver(uint64_t serial);
    void Hide();

    void Run();

    const LocalAdNetworkSettings _settings;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _caughtUp;
    std::priority_queue<Task, std::vector<Task>, Later> _tasks;
    uint64_t _order = 0;
    std::mt19937_64 _rng;
    std::string _key;
    bool _initialising = false;
    bool _initialized = false;
    UnitMap _interstitials;
    UnitMap _rewarded;
    std::map<std::string, Banner, std::less<>> _banners;
    std::string _shownBanner;
    Overlay _overlay;
    uint64_t _overlaySerial = 0;
    double _start;          // steady clock reading at construction
    double _steppedNow = 0; // stepped clock
    double _target = 0;     // stepped clock: run tasks due by this
    bool _advancing = false;
    bool _busy = false;
    bool _stop = false;
    std::thread::id _workerId;
    std::thread _worker; // last: starts once everything above is in place
};
