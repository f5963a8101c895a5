// The game's ad manager over its engine's ads network (AdNetworks::Find): each abstract
// operation is one network call or one subscription. Network events arrive on the network's
// threads and are handed to the frame loop through the engine's dispatcher before any handler
// or listener hears them, in the order they were subscribed.
#pragma once

#include "game/ads/IAdManager.h"

#include <array>
#include <vector>

class MediationManager : public IAdManager<MediationManager> {
public:
    // Set by the scene.
    AdUnits androidAdUnits;
    AdUnits iOSAdUnits;

    const AdUnits& AndroidAdUnits() const override { return androidAdUnits; }
    const AdUnits& IOSAdUnits() const override { return iOSAdUnits; }

    bool IsInterstitialReady() override;
    bool IsRewardedAdReady(int index) override;

    void AddOnInterstitialLoadedEventListener(AdListener listener) override;
    void AddOnInterstitialFailedEventListener(AdListener listener) override;
    void AddOnInterstitialFailedToDisplayEventListener(AdListener listener) override;
    void AddOnInterstitialDismissedEventListener(AdListener listener) override;
    void AddOnRewardedAdLoadedEventListener(AdListener listener, int index) override;
    void AddOnRewardedAdFailedEventListener(AdListener listener, int index) override;
    void AddOnRewardedAdFailedToDisplayEventListener(AdListener listener, int index) override;
    void AddOnRewardedAdDisplayedEventListener(AdListener listener, int index) override;
    void AddOnRewardedAdClickedEventListener(AdListener listener, int index) override;
    void AddOnRewardedAdDismissedEventListener(AdListener listener, int index) override;
    void AddOnRewardedAdReceivedRewardEventListener(AdListener listener, int index) override;
    void AddOnBannerAdLoadedEventListener(AdListener listener) override;
    // No banner failure, open or close event is routed: these add nothing.
    void AddOnBannerAdFailedToLoadEventListener(AdListener listener) override;
    void AddOnBannerAdOpenedEventListener(AdListener listener) override;
    void AddOnBannerAdClosedEventListener(AdListener listener) override;

    // The first position of `adUnitId` in the rewarded list, -1 when absent.
    int RewardedPosition(const std::string& adUnitId) const;

protected:
    void Initialize() override;
    void _ShowInterstitial() override;
    void _InitializeInterstitialAds() override;
    void _LoadInterstitial() override;
    void _InitializeRewardedAds() override;
    void _LoadRewardedAd(int index) override;
    void _LoadRewardedAd(const std::string& adUnitId) override;
    void ShowRewardedAd(int index) override;
    void ShowBannerAd() override;
    void _InitializeBannerAds() override;

private:
    enum Event {
        SdkInitialized,
        InterstitialLoaded,
        InterstitialLoadFailed,
        InterstitialFailedToDisplay,
        InterstitialHidden,
        RewardedLoaded,
        RewardedLoadFailed,
        RewardedFailedToDisplay,
        RewardedDisplayed,
        RewardedClicked,
        RewardedHidden,
        RewardedReceivedReward,
        BannerLoaded,
        EventCount
    };

    // Subscribes on the frame loop's side; the network event is connected on first use.
    void Listen(Event event, AdListener listener);
    void ListenAt(Event event, AdListener listener, int index);
    void Connect(Event event);
    void Deliver(Event event, const std::string& adUnitId, const AdArgs& args);
    AdNetwork* Network() const;

    std::array<std::vector<AdListener>, EventCount> _listeners;
    std::array<bool, EventCount> _connected{};
    std::vector<AdConnection> _connections; // ended with the manager
};
