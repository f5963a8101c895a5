// The program's social SDK: no account and no screens on this desktop. Initialising takes until
// the next frame: the flag then turns on for the rest of the process and the on-initialised
// callback runs, on the frame loop. Activations are counted and logged.
#pragma once

#include "platform/social/SocialSdk.h"

class Dispatcher;

class LocalSocialSdk final : public SocialSdk {
public:
    bool IsInitialized() const override { return _initialized; }
    // Initialising finishes in the next frame of the engine whose dispatcher this delivers
    // through; the dispatcher outlives this. Without one, it finishes at once.
    void DeliverThrough(Dispatcher& dispatcher) { _dispatcher = &dispatcher; }
    void Init(std::function<void()> onInitialized,
              std::function<void(bool isGameShown)> onHideUnity) override;
    void ActivateApp() override;

    int Activations() const { return _activations; }

private:
    void FinishInit(const std::function<void()>& onInitialized);

    Dispatcher* _dispatcher = nullptr;
    bool _initialized = false;
    int _activations = 0;
};
