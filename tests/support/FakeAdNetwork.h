// The ads network double: records every call with the frame and game time it came in, answers
// readiness from a script, and reports events from another thread (each Report call returns once
// the event has been delivered there), as a real network would.
#pragma once

#include "platform/ads/AdNetwork.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Time;

class FakeAdNetwork final : public AdNetwork {
public:
    // Calls are stamped with the frame and time of `clock` (an engine's); 0 without one.
    explicit FakeAdNetwork(const Time* clock = nullptr) : _clock(clock) {}

    struct Call {
        std::string text; // "LoadInterstitial inter", "ShowBanner banner", ...
        uint64_t frame;
        double time; // scaled game time
    };

    void SetSdkKey(std::string key) override;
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

    // Readiness as the script says; a show uses the ad up.
    void SetInterstitialReady(const std::string& id, bool ready);
    void SetRewardedReady(const std::string& id, bool ready);
    // Each later load of the unit takes the next answer: true reports loaded, false a load
    // failure with `errorCode`. Without answers a load reports nothing.
    void ScriptInterstitialLoads(const std::string& id, std::vector<bool> answers,
                                 int errorCode = 3);

    // Raised on a thread of their own; return once delivered.
    void ReportInitialized();
    void ReportInterstitialLoaded(const std::string& id); // also makes it ready
    void ReportInterstitialLoadFailed(const std::string& id, int errorCode);
    void ReportInterstitialFailedToDisplay(const std::string& id, int errorCode);
    void ReportInterstitialHidden(const std::string& id);
    void ReportRewardedLoaded(const std::string& id); // also makes it ready
    void ReportRewardedLoadFailed(const std::string& id, int errorCode);
    void ReportRewardedFailedToDisplay(const std::string& id, int errorCode);
    void ReportRewardedDisplayed(const std::string& id);
    void ReportRewardedClicked(const std::string& id);
    void ReportRewardedHidden(const std::string& id);
    void ReportRewardReceived(const std::string& id, AdReward reward = {"coin", 1});
    void ReportBannerLoaded(const std::string& id);

    std::vector<Call> Calls() const;
    // The calls whose text starts with `prefix`, e.g. "LoadInterstitial".
    std::vector<Call> CallsOf(const std::string& prefix) const;
    std::vector<std::string> CallTexts() const;
    std::string Key() const;
    void ClearCalls();

private:
    void Record(std::string text) const;
    static void OnOtherThread(const std::function<void()>& work);

    const Time* _clock;
    mutable std::mutex _mutex;
    mutable std::vector<Call> _calls;
    std::string _key;
    std::map<std::string, bool> _interstitialReady;
    std::map<std::string, bool> _rewardedReady;
    std::map<std::string, std::deque<bool>> _interstitialAnswers;
    int _answerErrorCode = 3;
};
