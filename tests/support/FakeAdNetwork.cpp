/*
 * Stands in for an ad network in tests by logging each call and raising events when the test asks
 * or a script says so. Calls from the code under test go through Record; interstitial loads may
 * also take a scripted answer, which leads into the same Report methods a test calls directly.
 * Those raise their event on a short-lived thread and wait for it. One mutex guards the log, the
 * readiness maps, the scripts and the key, and it is never held while an event is raised.
 */
#include "tests/support/FakeAdNetwork.h"

#include "engine/core/Time.h"

#include <thread>

// Takes the mutex itself, which is not recursive, so callers must not hold it yet. It is const
// because the readiness queries are logged too.
void FakeAdNetwork::Record(std::string text) const {
    std::lock_guard lock(_mutex);
    _calls.push_back(
        {std::move(text), _clock ? _clock->FrameCount() : 0, _clock ? _clock->SinceStart() : 0});
}

// The join makes delivery complete on return, so a test can check the effects at once. The caller
// must not hold a lock that a handler needs, or both threads wait forever.
void FakeAdNetwork::OnOtherThread(const std::function<void()>& work) { std::thread(work).join(); }

void FakeAdNetwork::SetSdkKey(std::string key) {
    Record("SetSdkKey");
    std::lock_guard lock(_mutex);
    _key = std::move(key);
}

void FakeAdNetwork::InitializeSdk() { Record("InitializeSdk"); }

// With answers {false, true} the first load reports a failure, the second reports loaded and the
// third reports nothing.
void FakeAdNetwork::LoadInterstitial(const std::string& adUnitId) {
    Record("LoadInterstitial " + adUnitId);
    std::optional<bool> answer;
    {
        // The lock covers only taking the answer. A handler may call back into this object from
        // the other thread, and would deadlock if this one kept the mutex while joining it.
        std::lock_guard lock(_mutex);
        auto& answers = _interstitialAnswers[adUnitId];
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
    }
    if (!answer) return;
    if (*answer)
        ReportInterstitialLoaded(adUnitId);
    else
        ReportInterstitialLoadFailed(adUnitId, _answerErrorCode);
}

bool FakeAdNetwork::IsInterstitialReady(const std::string& adUnitId) const {
    Record("IsInterstitialReady " + adUnitId);
    std::lock_guard lock(_mutex);
    auto it = _interstitialReady.find(adUnitId);
    return it != _interstitialReady.end() && it->second;
}

void FakeAdNetwork::ShowInterstitial(const std::string& adUnitId) {
    Record("ShowInterstitial " + adUnitId);
    // Showing uses up the ad but raises no event; the test reports the display failure or the
    // hiding itself.
    SetInterstitialReady(adUnitId, false);
}

// Rewarded loads have no script, so the outcome comes only from a Report call.
void FakeAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
    Record("LoadRewardedAd " + adUnitId);
}

bool FakeAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
    Record("IsRewardedAdReady " + adUnitId);
    std::lock_guard lock(_mutex);
    auto it = _rewardedReady.find(adUnitId);
    return it != _rewardedReady.end() && it->second;
}

void FakeAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
    Record("ShowRewardedAd " + adUnitId);
    SetRewardedReady(adUnitId, false);
}

void FakeAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Record("CreateBanner " + adUnitId +
           (position == BannerPosition::BottomCenter ? " bottom-centre" : " top-centre"));
}

void FakeAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, AdColor c) {
    // Channels are logged as whole numbers with the fraction cut off: 1.0 gives 255 and 0.5 gives
    // 127.
    auto n = [](float v) { return std::to_string(int(v * 255)); };
    Record("SetBannerBackgroundColor " + adUnitId + " " + n(c.r) + " " + n(c.g) + " " + n(c.b) +
           " " + n(c.a));
}

void FakeAdNetwork::ShowBanner(const std::string& adUnitId) { Record("ShowBanner " + adUnitId); }

void FakeAdNetwork::SetInterstitialReady(const std::string& id, bool ready) {
    std::lock_guard lock(_mutex);
    _interstitialReady[id] = ready;
}

void FakeAdNetwork::SetRewardedReady(const std::string& id, bool ready) {
    std::lock_guard lock(_mutex);
    _rewardedReady[id] = ready;
}

void FakeAdNetwork::ScriptInterstitialLoads(const std::string& id, std::vector<bool> answers,
                                            int errorCode) {
    std::lock_guard lock(_mutex);
    // Replaces answers left from an earlier script for this unit. The error code below is shared
    // by all units, so the latest script sets it for each of them.
    _interstitialAnswers[id].assign(answers.begin(), answers.end());
    _answerErrorCode = errorCode;
}

void FakeAdNetwork::ReportInitialized() {
    OnOtherThread([&] { OnSdkInitializedEvent.Raise(AdSdkConfiguration{"fake"}); });
}
void FakeAdNetwork::ReportInterstitialLoaded(const std::string& id) {
    // Ready before the event, so a handler that asks IsInterstitialReady already gets true.
    SetInterstitialReady(id, true);
    OnOtherThread([&] { OnInterstitialLoadedEvent.Raise(id); });
}
void FakeAdNetwork::ReportInterstitialLoadFailed(const std::string& id, int errorCode) {
    // Readiness stays as it was; a test that wants it changed sets it separately.
    OnOtherThread([&] { OnInterstitialLoadFailedEvent.Raise(id, errorCode); });
}
void FakeAdNetwork::ReportInterstitialFailedToDisplay(const std::string& id, int errorCode) {
    OnOtherThread([&] { OnInterstitialFailedToDisplayEvent.Raise(id, errorCode); });
}
void FakeAdNetwork::ReportInterstitialHidden(const std::string& id) {
    OnOtherThread([&] { OnInterstitialHiddenEvent.Raise(id); });
}
void FakeAdNetwork::ReportRewardedLoaded(const std::string& id) {
    // Set first for the same reason as with interstitials: the handler may check or show the ad at
    // once.
    SetRewardedReady(id, true);
    OnOtherThread([&] { OnRewardedAdLoadedEvent.Raise(id); });
}
void FakeAdNetwork::ReportRewardedLoadFailed(const std::string& id, int errorCode) {
    OnOtherThread([&] { OnRewardedAdLoadFailedEvent.Raise(id, errorCode); });
}
void FakeAdNetwork::ReportRewardedFailedToDisplay(const std::string& id, int errorCode) {
    OnOtherThread([&] { OnRewardedAdFailedToDisplayEvent.Raise(id, errorCode); });
}
void FakeAdNetwork::ReportRewardedDisplayed(const std::string& id) {
    OnOtherThread([&] { OnRewardedAdDisplayedEvent.Raise(id); });
}
void FakeAdNetwork::ReportRewardedClicked(const std::string& id) {
    OnOtherThread([&] { OnRewardedAdClickedEvent.Raise(id); });
}
void FakeAdNetwork::ReportRewardedHidden(const std::string& id) {
    OnOtherThread([&] { OnRewardedAdHiddenEvent.Raise(id); });
}
// Independent of the displayed and hidden reports, so a test chooses whether the reward comes
// before or after the ad closes.
void FakeAdNetwork::ReportRewardReceived(const std::string& id, AdReward reward) {
    OnOtherThread([&] { OnRewardedAdReceivedRewardEvent.Raise(id, reward); });
}
void FakeAdNetwork::ReportBannerLoaded(const std::string& id) {
    OnOtherThread([&] { OnBannerAdLoadedEvent.Raise(id); });
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<FakeAdNetwork::Call> FakeAdNetwork::Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

// A plain text prefix: "ShowBanner a" also matches a call for unit "ab". The order of the calls is
// kept.
std::vector<FakeAdNetwork::Call> FakeAdNetwork::CallsOf(const std::string& prefix) const {
    std::vector<Call> out;
    for (auto& c : Calls())
        if (c.text.starts_with(prefix)) out.push_back(c);
    return out;
}

std::vector<std::string> FakeAdNetwork::CallTexts() const {
    std::vector<std::string> out;
    for (auto& c : Calls()) out.push_back(c.text);
    return out;
}

std::string FakeAdNetwork::Key() const {
    std::lock_guard lock(_mutex);
    return _key;
}

// Only the log is emptied; readiness, scripted answers and the key stay.
void FakeAdNetwork::ClearCalls() {
    std::lock_guard lock(_mutex);
    _calls.clear();
}
