// The social SDK's start-up: whether it is initialised, initialising it with an on-initialised
// and an on-hide callback, and reporting that the app was activated. Game code reaches the
// process's SDK through SocialSdks::Current(); the app installs one.
#pragma once

#include <functional>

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
// The installed SDK; with none, a local SDK of the process's own.
SocialSdk& Current();
// Installs `sdk` (not owned; null uninstalls). The caller keeps it alive while installed.
void SetCurrent(SocialSdk* sdk);

// Installs an SDK for its own lifetime and puts the previous one back (tests, the app).
class Scope {
public:
    explicit Scope(SocialSdk& sdk);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    SocialSdk* _previous;
};
} // namespace SocialSdks
