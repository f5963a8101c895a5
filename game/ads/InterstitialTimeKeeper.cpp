#include "game/ads/InterstitialTimeKeeper.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/services/RemoteConfigDataStore.h"

#include <charconv>
#include <string>

namespace {
// The shortest decimal that reads back as the same float: 30 -> "30", 45.5 -> "45.5".
std::string PlainDecimal(float value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The store's own default, for a scene built without the store (its absence is logged).
constexpr float kDefaultWaitingTime = 30;
} // namespace

void InterstitialTimeKeeper::Start() { GetObject().GetScene().KeepOnSceneChange(GetObject()); }

float InterstitialTimeKeeper::WaitingTime() const {
    RemoteConfigDataStore* store = RemoteConfigDataStore::Instance(GetScene());
    return store ? store->InterstitialWaitingTime.Value : kDefaultWaitingTime;
}

void InterstitialTimeKeeper::StartTimer() {
    Log::Info("StartTimer: " + PlainDecimal(WaitingTime()));
    _time = 0;
    _isWaiting = true;
    UpdateOnWaiting = StartRoutine(_UpdateOnWaiting());
}

Routine InterstitialTimeKeeper::_UpdateOnWaiting() {
    const float limit = WaitingTime(); // a value fetched later waits for the next wait
    while (_time < limit) {
        _time += GetTime().DeltaTime();
        co_await NextFrame{};
    }
    _isWaiting = false;
    if (UpdateOnWaiting) StopRoutine(UpdateOnWaiting);
}
