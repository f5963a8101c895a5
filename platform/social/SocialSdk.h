// The social SDK's start-up: whether it is initialised, initialising it with an on-initialised
// and an on-hide callback, and reporting that the app was activated. Game code reaches its
// engine's SDK through SocialSdks::Of(engine); the app installs one.
#pragma once

#include "engine/core/ServiceRegistry.h"
#include <functional>

class Engine;

class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    // Main thread, like every call here.
    virtual bool IsInitialized() const = 0;
    // Starts initialising; `onInitialized` runs later on the frame loop, once it is over.
    // `onHideUnity` would hear that the SDK's own screens cover the game (false) or leave it
    // (true); the local SDK has no screens.
    virtual void Init(std::function<void()> onInitialized,
                      std::function<void(bool isGameShown)> onHideUnity) = 0;
    virtual void ActivateApp() = 0;
};

namespace SocialSdks {
// The engine's SDK; with none, a local SDK of the engine's own.
SocialSdk& Of(Engine& engine);
// Makes `sdk` (not owned) the engine's. The caller keeps it alive longer than the engine.
void Install(Engine& engine, SocialSdk& sdk);
// Makes `sdk` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<SocialSdk> {
public:
    Scope(Engine& engine, SocialSdk& sdk);
};
} // namespace SocialSdks
