/*
 * Keeps a list of listeners and at most one network subscription for each event. Initialize starts
 * the network, whose ready event runs the base class's set-ups; these register their handlers
 * through Listen before the first loads go out. An event travels from the subscription made in
 * Connect, through a post to the dispatcher, to Deliver, which calls the listeners in turn.
 * Requests going the other way look the network up first and do nothing, or answer "not ready",
 * when there is none or a rewarded index is out of range.
 */
#include "game/ads/MediationManager.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"

#include <algorithm>

// Looked up at each use instead of being stored; it may be null, so callers test it.
AdNetwork* MediationManager::Network() const { return AdNetworks::Find(GetEngine()); }

void MediationManager::Initialize() {
    // Subscribed before InitializeSdk below, so that the ready event cannot arrive with nobody
    // listening.
    Listen(SdkInitialized, [this](const std::string&, const AdArgs&) {
        InitializeInterstitialAds();
        InitializeRewardedAds();
        InitializeBannerAds();
    });
    AdNetwork* network = Network();
    if (!network) {
        Log::Info("MediationManager: no ads network is installed, so ads stay off");
        return;
    }
    network->SetSdkKey(AdNetworks::SdkKey(GetEngine()));
    network->InitializeSdk();
}

void MediationManager::Listen(Event event, AdListener listener) {
    // Without a network this connects nothing, yet the listener is still stored; the next Listen
    // for the same event tries to connect again.
    Connect(event);
    _listeners[event].push_back(std::move(listener));
}

// The rewarded forwarders hear only the unit at `index` and pass its position on, except for
// the reward, which passes the network's reward record.
void MediationManager::ListenAt(Event event, AdListener listener, int index) {
    Listen(event, [this, event, index, listener = std::move(listener)](const std::string& id,
                                                                       const AdArgs& args) {
        // An id outside the list gives -1, which matches no valid index.
        int position = RewardedPosition(id);
        if (position != index) return;
        // With units {"a", "b"} and index 1, a failed load of "b" passes the position 1, not the
        // network's error code.
        listener(id, event == RewardedReceivedReward ? args : AdArgs{position});
    });
}

void MediationManager::Connect(Event event) {
    AdNetwork* network = Network();
    // The flag keeps the network event to one subscription however many listeners there are; a
    // second one would make Deliver run twice for each event.
    if (_connected[event] || !network) return;
    // Taken here, on the frame loop's thread: the network's threads touch nothing else.
    Dispatcher* dispatcher = &GetEngine().GetDispatcher();
    Ref<MediationManager> self(this);
    // The id and value are taken by copy because the posted work runs after the network's callback
    // has returned. The manager is looked up through self only then, and the event is dropped if
    // it is gone.
    auto post = [dispatcher, self, event](std::string id, AdArgs args) {
        dispatcher->Post([self, event, id = std::move(id), args = std::move(args)] {
            if (MediationManager* manager = self.Get()) manager->Deliver(event, id, args);
        });
    };
    // Events without a value carry the empty alternative of AdArgs; failures carry their code as
    // the integer one.
    auto plain = [post](const std::string& id) { post(id, {}); };
    auto coded = [post](const std::string& id, int code) { post(id, code); };
    AdConnection c;
    switch (event) {
    case SdkInitialized:
        c = network->OnSdkInitializedEvent.Subscribe([post](const AdSdkConfiguration&) {
            post({}, {}); // the configuration record is not used
        });
        break;
    case InterstitialLoaded: c = network->OnInterstitialLoadedEvent.Subscribe(plain); break;
    case InterstitialLoadFailed: c = network->OnInterstitialLoadFailedEvent.Subscribe(coded); break;
    case InterstitialFailedToDisplay:
        c = network->OnInterstitialFailedToDisplayEvent.Subscribe(coded);
        break;
    case InterstitialHidden: c = network->OnInterstitialHiddenEvent.Subscribe(plain); break;
    case RewardedLoaded: c = network->OnRewardedAdLoadedEvent.Subscribe(plain); break;
    case RewardedLoadFailed: c = network->OnRewardedAdLoadFailedEvent.Subscribe(coded); break;
    case RewardedFailedToDisplay:
        c = network->OnRewardedAdFailedToDisplayEvent.Subscribe(coded);
        break;
    case RewardedDisplayed: c = network->OnRewardedAdDisplayedEvent.Subscribe(plain); break;
    case RewardedClicked: c = network->OnRewardedAdClickedEvent.Subscribe(plain); break;
    case RewardedHidden: c = network->OnRewardedAdHiddenEvent.Subscribe(plain); break;
    case RewardedReceivedReward:
        c = network->OnRewardedAdReceivedRewardEvent.Subscribe(
            [post](const std::string& id, const AdReward& reward) { post(id, reward); });
        break;
    case BannerLoaded: c = network->OnBannerAdLoadedEvent.Subscribe(plain); break;
    case EventCount: return;
    }
    // The connection is stored for the manager's lifetime, and the flag is set only once the
    // subscription has been made.
    _connections.push_back(std::move(c));
    _connected[event] = true;
}

void MediationManager::Deliver(Event event, const std::string& adUnitId, const AdArgs& args) {
    // By index and by copy: a listener may add listeners to this very event.
    for (size_t i = 0, n = _listeners[event].size(); i < n; ++i) {
        AdListener listener = _listeners[event][i];
        listener(adUnitId, args);
    }
}

int MediationManager::RewardedPosition(const std::string& adUnitId) const {
    const auto& ids = RewardedAdUnitIds();
    auto it = std::find(ids.begin(), ids.end(), adUnitId);
    // When an id is listed twice the first position wins: in {"a", "b", "b"}, "b" gives 1, so a
    // listener at index 2 is never called.
    return it == ids.end() ? -1 : int(it - ids.begin());
}

bool MediationManager::IsInterstitialReady() {
    AdNetwork* network = Network();
    // False without a network, which makes ShowInterstitial run its fall-back action and leave the
    // showing flag alone.
    return network && network->IsInterstitialReady(InterstitialAdUnitId());
}

void MediationManager::_ShowInterstitial() {
    if (AdNetwork* network = Network()) network->ShowInterstitial(InterstitialAdUnitId());
}

void MediationManager::_LoadInterstitial() {
    if (AdNetwork* network = Network()) network->LoadInterstitial(InterstitialAdUnitId());
}

// InitializeInterstitialAds calls this before its first load, so a failure of that load already
// reaches the handler that schedules the retry.
void MediationManager::_InitializeInterstitialAds() {
    Listen(InterstitialLoaded,
           [this](auto& id, auto& args) { OnInterstitialLoadedEvent(id, args); });
    Listen(InterstitialLoadFailed,
           [this](auto& id, auto& args) { OnInterstitialFailedEvent(id, args); });
    Listen(InterstitialFailedToDisplay,
           [this](auto& id, auto& args) { OnInterstitialFailedToDisplayEvent(id, args); });
    Listen(InterstitialHidden,
           [this](auto& id, auto& args) { OnInterstitialDismissedEvent(id, args); });
}

// These handlers are not filtered by position: they hear each rewarded unit and get its id, which
// is what the reload after a failure or a dismissal uses. The base class adds its reward listener
// for unit 0 before calling this, so that one runs ahead of the reward handler here.
void MediationManager::_InitializeRewardedAds() {
    Listen(RewardedLoaded, [this](auto& id, auto& args) { OnRewardedAdLoadedEvent(id, args); });
    Listen(RewardedLoadFailed, [this](auto& id, auto& args) { OnRewardedAdFailedEvent(id, args); });
    Listen(RewardedFailedToDisplay,
           [this](auto& id, auto& args) { OnRewardedAdFailedToDisplayEvent(id, args); });
    Listen(RewardedDisplayed,
           [this](auto& id, auto& args) { OnRewardedAdDisplayedEvent(id, args); });
    Listen(RewardedClicked, [this](auto& id, auto& args) { OnRewardedAdClickedEvent(id, args); });
    Listen(RewardedHidden, [this](auto& id, auto& args) { OnRewardedAdDismissedEvent(id, args); });
    Listen(RewardedReceivedReward,
           [this](auto& id, auto& args) { OnRewardedAdReceivedRewardEvent(id, args); });
}

void MediationManager::_LoadRewardedAd(int index) {
    const auto& ids = RewardedAdUnitIds();
    AdNetwork* network = Network();
    // The range is tested before the list is indexed; a bad index asks for nothing.
    if (network && index >= 0 && size_t(index) < ids.size())
        network->LoadRewardedAd(ids[size_t(index)]);
}

// Used by the delayed reloads, which carry the id from the event and so need no position.
void MediationManager::_LoadRewardedAd(const std::string& adUnitId) {
    if (AdNetwork* network = Network()) network->LoadRewardedAd(adUnitId);
}

// ShowReward asks this before it marks an ad as showing, so a false answer leads to the fall-back
// action.
bool MediationManager::IsRewardedAdReady(int index) {
    const auto& ids = RewardedAdUnitIds();
    AdNetwork* network = Network();
    return network && index >= 0 && size_t(index) < ids.size() &&
           network->IsRewardedAdReady(ids[size_t(index)]);
}

void MediationManager::ShowRewardedAd(int index) {
    const auto& ids = RewardedAdUnitIds();
    AdNetwork* network = Network();
    if (network && index >= 0 && size_t(index) < ids.size())
        network->ShowRewardedAd(ids[size_t(index)]);
}

// Runs at once from ShowBanner and again from the listener it adds for each finished banner load.
void MediationManager::ShowBannerAd() {
    AdNetwork* network = Network();
    if (network && HasBanner()) network->ShowBanner(BannerAdUnitId());
}

void MediationManager::_InitializeBannerAds() {
    AdNetwork* network = Network();
    if (!network || !HasBanner()) return;
    // The banner is created before its colour is set, as the colour call refers to it by id.
    // Nothing is shown here; that waits for ShowBannerAd.
    network->CreateBanner(BannerAdUnitId(), BannerPosition::BottomCenter);
    network->SetBannerBackgroundColor(BannerAdUnitId(), AdColor{0, 0, 0, 1});
}

void MediationManager::AddOnInterstitialLoadedEventListener(AdListener listener) {
    Listen(InterstitialLoaded, std::move(listener));
}
// Interstitial listeners are not filtered or rewritten as the rewarded ones are: this one receives
// the network's error code.
void MediationManager::AddOnInterstitialFailedEventListener(AdListener listener) {
    Listen(InterstitialLoadFailed, std::move(listener));
}
void MediationManager::AddOnInterstitialFailedToDisplayEventListener(AdListener listener) {
    Listen(InterstitialFailedToDisplay, std::move(listener));
}
void MediationManager::AddOnInterstitialDismissedEventListener(AdListener listener) {
    Listen(InterstitialHidden, std::move(listener));
}
void MediationManager::AddOnRewardedAdLoadedEventListener(AdListener listener, int index) {
    ListenAt(RewardedLoaded, std::move(listener), index);
}
void MediationManager::AddOnRewardedAdFailedEventListener(AdListener listener, int index) {
    ListenAt(RewardedLoadFailed, std::move(listener), index);
}
void MediationManager::AddOnRewardedAdFailedToDisplayEventListener(AdListener listener, int index) {
    ListenAt(RewardedFailedToDisplay, std::move(listener), index);
}
void MediationManager::AddOnRewardedAdDisplayedEventListener(AdListener listener, int index) {
    ListenAt(RewardedDisplayed, std::move(listener), index);
}
void MediationManager::AddOnRewardedAdClickedEventListener(AdListener listener, int index) {
    ListenAt(RewardedClicked, std::move(listener), index);
}
void MediationManager::AddOnRewardedAdDismissedEventListener(AdListener listener, int index) {
    ListenAt(RewardedHidden, std::move(listener), index);
}
// The base class registers here with index 0 to end the wait of a reward request, so a reward from
// another unit does not end it.
void MediationManager::AddOnRewardedAdReceivedRewardEventListener(AdListener listener, int index) {
    ListenAt(RewardedReceivedReward, std::move(listener), index);
}
// The first listener added here connects the banner event; banner loads that finish earlier are
// not heard.
void MediationManager::AddOnBannerAdLoadedEventListener(AdListener listener) {
    Listen(BannerLoaded, std::move(listener));
}
// Event has no entry for this or the next two, so the listener is dropped.
void MediationManager::AddOnBannerAdFailedToLoadEventListener(AdListener) {}
void MediationManager::AddOnBannerAdOpenedEventListener(AdListener) {}
void MediationManager::AddOnBannerAdClosedEventListener(AdListener) {}
