#include "platform/social/LocalSocialSdk.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"

void LocalSocialSdk::Init(std::function<void()> onInitialized,
                          std::function<void(bool isGameShown)>) {
    if (!_dispatcher) {
        FinishInit(onInitialized);
        return;
    }
    // The dispatcher goes with its engine, and this callback with it: an engine closed before
    // its next frame never calls back, as a real SDK's callback would never come.
    _dispatcher->Post([this, callback = std::move(onInitialized)] { FinishInit(callback); });
}

void LocalSocialSdk::FinishInit(const std::function<void()>& onInitialized) {
    if (!_initialized) Log::Info("Social SDK initialised");
    _initialized = true;
    if (onInitialized) onInitialized();
}

void LocalSocialSdk::ActivateApp() {
    ++_activations;
    Log::Info("Social SDK: app activation reported (" + std::to_string(_activations) + ")");
}
