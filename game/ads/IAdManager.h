// The advertising manager's flow, whatever network is underneath: when each format is set up
// and loaded, what a show request does without an ad, the 3-second retries after failed loads,
// whether a full-screen ad is up, and how a reward reaches the game on a later frame. Every call
// into the network is an abstract operation of the concrete manager, which must deliver the
// network's events on the frame loop's thread.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/ads/AdUnits.h"
#include "game/foundation/SingletonBehaviour.h"
#include "platform/ads/AdNetwork.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

// An event's second value: nothing, an integer (an error code or a rewarded unit's position)
// or the reward record.
using AdArgs = std::variant<std::monostate, int, AdReward>;
// Called with the ad unit id the event is about and the event's value.
using AdListener = std::function<void(const std::string& adUnitId, const AdArgs& args)>;
using AdAction = std::function<void()>;

template <class T>
class IAdManager : public SingletonBehaviour<T> {
public:
    virtual const AdUnits& AndroidAdUnits() const = 0;
    // Set in the scene; nothing reads it.
    virtual const AdUnits& IOSAdUnits() const = 0;

    const std::string& InterstitialAdUnitId() const { return AndroidAdUnits().Interstitial(); }
    const std::vector<std::string>& RewardedAdUnitIds() const { return AndroidAdUnits().Rewards(); }
    const std::string& BannerAdUnitId() const { return AndroidAdUnits().Banner(); }
    bool HasInterstitial() const { return AndroidAdUnits().HasInterstitial(); }
    bool HasRewared(int index) const { return AndroidAdUnits().HasRewared(index); }
    bool HasBanner() const { return AndroidAdUnits().HasBanner(); }
    bool IsShowingVideoAd() const { return _IsShowingVideoAd; }

    // Shows the interstitial, or calls actionIfAdNotInited when there is none or none is ready.
    // actionForDebug is never called.
    void ShowInterstitial(const AdAction& actionIfAdNotInited, const AdAction& actionForDebug);
    // Shows the rewarded unit at `index`, or calls actionIfAdNotInited when it is not ready. The
    // reward comes through the received-reward listeners. actionForDebug is never called.
    void ShowReward(const AdAction& actionIfAdNotInited, const AdAction& actionForDebug, int index);
    // Shows rewarded unit 0 and calls onReceivedReward in the frame after the reward; a wait
    // still running from an earlier call ends without its callback.
    void ShowReward(AdAction onReceivedReward, const AdAction& actionIfAdNotInited,
                    const AdAction& actionForDebug);
    // Shows the banner now and again each time a banner finishes loading.
    void ShowBanner();

    virtual bool IsInterstitialReady() = 0;
    // False for an index outside the rewarded list.
    virtual bool IsRewardedAdReady(int index) = 0;

    // Outside listeners; they stay for the manager's lifetime. The rewarded ones only hear the
    // unit at `index` and receive its position as the value (the reward record for rewards).
    virtual void AddOnInterstitialLoadedEventListener(AdListener listener) = 0;
    virtual void AddOnInterstitialFailedEventListener(AdListener listener) = 0;
    virtual void AddOnInterstitialFailedToDisplayEventListener(AdListener listener) = 0;
    virtual void AddOnInterstitialDismissedEventListener(AdListener listener) = 0;
    virtual void AddOnRewardedAdLoadedEventListener(AdListener listener, int index) = 0;
    virtual void AddOnRewardedAdFailedEventListener(AdListener listener, int index) = 0;
    virtual void AddOnRewardedAdFailedToDisplayEventListener(AdListener listener, int index) = 0;
    virtual void AddOnRewardedAdDisplayedEventListener(AdListener listener, int index) = 0;
    virtual void AddOnRewardedAdClickedEventListener(AdListener listener, int index) = 0;
    virtual void AddOnRewardedAdDismissedEventListener(AdListener listener, int index) = 0;
    virtual void AddOnRewardedAdReceivedRewardEventListener(AdListener listener, int index) = 0;
    virtual void AddOnBannerAdLoadedEventListener(AdListener listener) = 0;
    virtual void AddOnBannerAdFailedToLoadEventListener(AdListener listener) = 0;
    virtual void AddOnBannerAdOpenedEventListener(AdListener listener) = 0;
    virtual void AddOnBannerAdClosedEventListener(AdListener listener) = 0;

    // For subclasses that route banner events; nothing by default.
    virtual void OnBannerAdLoadedEvent(const std::string& /*sender*/, const AdArgs& /*args*/) {}
    virtual void OnBannerAdFailedToLoadEvent(const std::string& /*sender*/, const AdArgs&) {}
    virtual void OnBannerAdOpenedEvent(const std::string& /*sender*/, const AdArgs& /*args*/) {}
    virtual void OnBannerAdClosedEvent(const std::string& /*sender*/, const AdArgs& /*args*/) {}

protected:
    IAdManager() {
        this->RegisterMethod("LoadInterstitial", [this] { LoadInterstitial(); });
    }

    // Starts the network; once it reports ready, InitializeInterstitialAds,
    // InitializeRewardedAds and InitializeBannerAds, in this order.
    virtual void Initialize() = 0;
    virtual void _ShowInterstitial() = 0;
    virtual void _InitializeInterstitialAds() = 0;
    virtual void _LoadInterstitial() = 0;
    virtual void _InitializeRewardedAds() = 0;
    virtual void _LoadRewardedAd(int index) = 0;
    virtual void _LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(int index) = 0;
    virtual void ShowBannerAd() = 0;
    virtual void _InitializeBannerAds() = 0;

    // The event handlers, on the frame loop's thread. Failed loads retry after 3 s, forever;
    // a closed or failed full-screen ad is loaded again.
    virtual void OnInterstitialLoadedEvent(const std::string& /*sender*/, const AdArgs&) {}
    virtual void OnInterstitialFailedEvent(const std::string& /*sender*/, const AdArgs&) {
        this->Invoke("LoadInterstitial", 3);
    }
    virtual void OnInterstitialFailedToDisplayEvent(const std::string& /*sender*/, const AdArgs&) {
        _IsShowingVideoAd = false;
        LoadInterstitial();
    }
    virtual void OnInterstitialDismissedEvent(const std::string& /*sender*/, const AdArgs&) {
        _IsShowingVideoAd = false;
        LoadInterstitial();
    }
    virtual void OnRewardedAdLoadedEvent(const std::string& /*adUnitId*/, const AdArgs&) {}
    virtual void OnRewardedAdFailedEvent(const std::string& adUnitId, const AdArgs&) {
        this->StartRoutine(LoadRewardedAdEnum(adUnitId, 3));
    }
    virtual void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdArgs&) {
        _IsShowingVideoAd = false;
        this->StartRoutine(LoadRewardedAdEnum(adUnitId, 0));
    }
    virtual void OnRewardedAdDisplayedEvent(const std::string& /*adUnitId*/, const AdArgs&) {}
    virtual void OnRewardedAdClickedEvent(const std::string& /*adUnitId*/, const AdArgs&) {}
    virtual void OnRewardedAdDismissedEvent(const std::string& adUnitId, const AdArgs&) {
        _IsShowingVideoAd = false;
        this->StartRoutine(LoadRewardedAdEnum(adUnitId, 0));
    }
    // The hidden event that follows does the reload.
    virtual void OnRewardedAdReceivedRewardEvent(const std::string& /*adUnitId*/, const AdArgs&) {
        _IsShowingVideoAd = false;
    }

    void Start() override {
        Initialize();
        this->GetObject().GetScene().KeepOnSceneChange(this->GetObject());
        Log::Info("Start IAdManager");
    }

    // The set-up of each format, run once the network is ready.
    void InitializeInterstitialAds() {
        if (!HasInterstitial()) return;
        _InitializeInterstitialAds();
        LoadInterstitial();
    }
    void LoadInterstitial() {
        if (HasInterstitial()) _LoadInterstitial();
    }
    void InitializeRewardedAds() {
        if (RewardedAdUnitIds().empty()) return;
        AddOnRewardedAdReceivedRewardEventListener(
            [this](const std::string&, const AdArgs&) { _isReceived = true; }, 0);
        _InitializeRewardedAds();
        LoadRewardedAd();
    }
    void LoadRewardedAd() {
        for (int i = 0; i < int(RewardedAdUnitIds().size()); ++i)
            if (HasRewared(i)) _LoadRewardedAd(i);
    }
    void InitializeBannerAds() {
        if (!HasBanner()) return;
        _InitializeBannerAds();
        Log::Info("InitializeBannerAds");
    }

    // From a show request handing a full-screen ad to the network until it is hidden, fails
    // to display or (rewarded) grants its reward.
    bool _IsShowingVideoAd = false;

private:
    Routine _DoOnReceiveReward(AdAction onReceivedReward) {
        _isReceived = false;
        while (!_isReceived) co_await NextFrame{};
        Call(onReceivedReward); // the flag stays set until the next wait clears it
    }
    // A wait of 0 still resumes on a later frame, never inside the event.
    Routine LoadRewardedAdEnum(std::string adUnitId, float delay) {
        co_await WaitSeconds{delay};
        _LoadRewardedAd(adUnitId);
    }

    static void Call(const AdAction& action) {
        if (action) action();
    }

    bool _isReceived = false;
    RoutineHandle _subscriber;
};

template <class T>
void IAdManager<T>::ShowInterstitial(const AdAction& actionIfAdNotInited,
                                     const AdAction& /*actionForDebug*/) {
    if (!HasInterstitial() || !IsInterstitialReady()) return Call(actionIfAdNotInited);
    _IsShowingVideoAd = true;
    _ShowInterstitial();
}

template <class T>
void IAdManager<T>::ShowReward(const AdAction& actionIfAdNotInited,
                               const AdAction& /*actionForDebug*/, int index) {
    if (!IsRewardedAdReady(index)) return Call(actionIfAdNotInited);
    _IsShowingVideoAd = true;
    ShowRewardedAd(index);
}

template <class T>
void IAdManager<T>::ShowReward(AdAction onReceivedReward, const AdAction& actionIfAdNotInited,
                               const AdAction& /*actionForDebug*/) {
    if (_subscriber) this->StopRoutine(_subscriber);
    if (!IsRewardedAdReady(0)) return Call(actionIfAdNotInited);
    _IsShowingVideoAd = true;
    _subscriber = this->StartRoutine(_DoOnReceiveReward(std::move(onReceivedReward)));
    ShowRewardedAd(0);
}

template <class T>
void IAdManager<T>::ShowBanner() {
    Log::Info("ShowBanner");
    if (!HasBanner()) return;
    ShowBannerAd();
    // Never removed: each call adds one more re-show.
    AddOnBannerAdLoadedEventListener([this](const std::string&, const AdArgs&) { ShowBannerAd(); });
}
