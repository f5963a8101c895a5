// The ads network: the account key, start-up, and the interstitial, rewarded and banner
// operations with the typed events they lead to. Networks deliver events on threads of their
// own; whoever listens hands them on to the frame loop. Game code reaches its engine's network
// through AdNetworks::Find(engine); the app installs one.
#pragma once

#include "engine/core/ServiceRegistry.h"
#include "platform/ads/AdEvent.h"

#include <string>

class Engine;

// What the network reports at start-up; the game does not read it.
struct AdSdkConfiguration {
    std::string networkName;
};

// The reward a rewarded ad grants.
struct AdReward {
    std::string label;
    int amount = 0;
    bool operator==(const AdReward&) const = default;
};

enum class BannerPosition { TopCenter, BottomCenter };

struct AdColor {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const AdColor&) const = default;
};

// The error codes of the load-failed and failed-to-display events.
namespace AdErrorCode {
inline constexpr int NotInitialized = 1; // the network has not finished starting
inline constexpr int InvalidAdUnit = 2;  // an empty unit id
inline constexpr int NoFill = 3;         // the network had no ad to give
inline constexpr int NotReady = 4;       // shown before a load finished
inline constexpr int AlreadyShowing = 5; // another full-screen ad is up
} // namespace AdErrorCode

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // The account key; kept in memory, never logged or shown.
    virtual void SetSdkKey(std::string key) = 0;
    // Starts the network; OnSdkInitializedEvent follows once it is ready.
    virtual void InitializeSdk() = 0;

    // Loads answer with a loaded or a load-failed event; readiness is asked at any time.
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    // A banner is created once, loads by itself and shows once asked.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, AdColor color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;

    // Raised on the network's own threads. The first value is always the ad unit id.
    AdEvent<AdSdkConfiguration> OnSdkInitializedEvent;
    AdEvent<std::string> OnInterstitialLoadedEvent;
    AdEvent<std::string, int> OnInterstitialLoadFailedEvent;
    AdEvent<std::string, int> OnInterstitialFailedToDisplayEvent;
    AdEvent<std::string> OnInterstitialHiddenEvent;
    AdEvent<std::string> OnRewardedAdLoadedEvent;
    AdEvent<std::string, int> OnRewardedAdLoadFailedEvent;
    AdEvent<std::string, int> OnRewardedAdFailedToDisplayEvent;
    AdEvent<std::string> OnRewardedAdDisplayedEvent;
    AdEvent<std::string> OnRewardedAdClickedEvent;
    AdEvent<std::string> OnRewardedAdHiddenEvent;
    AdEvent<std::string, AdReward> OnRewardedAdReceivedRewardEvent;
    AdEvent<std::string> OnBannerAdLoadedEvent;
};

namespace AdNetworks {
// The engine's network, or null: with none, no ad ever loads and every show falls back.
AdNetwork* Find(const Engine& engine);
// The account key from the settings, handed to the network when the ad manager starts it.
const std::string& SdkKey(const Engine& engine);
// Main thread. Makes `network` (not owned) the engine's, with its key; the caller keeps it
// alive longer than the engine.
void Install(Engine& engine, AdNetwork& network, std::string sdkKey);
// Makes `network` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<AdNetwork> {
public:
    Scope(Engine& engine, AdNetwork& network, std::string sdkKey);
};
} // namespace AdNetworks
