// The social SDK double for tests: records each call in order and keeps the on-initialised
// callbacks for the test to run, with the initialised flag the test chooses.
#pragma once

#include "platform/social/SocialSdk.h"

#include <string>
#include <vector>

class RecordingSocialSdk final : public SocialSdk {
public:
    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitialized,
              std::function<void(bool isGameShown)> onHideUnity) override {
        calls.push_back("Init");
        waiting.push_back(std::move(onInitialized));
        hideCallbacks.push_back(std::move(onHideUnity));
    }
    void ActivateApp() override { calls.push_back("ActivateApp"); }

    // Ends initialisation as the SDK would: sets the flag, then runs the waiting callbacks.
    void FinishInit(bool succeeded) {
        initialized = succeeded;
        auto callbacks = std::move(waiting);
        waiting.clear();
        for (auto& callback : callbacks)
            if (callback) callback();
    }

    bool initialized = false;
    std::vector<std::string> calls;
    std::vector<std::function<void()>> waiting;
    std::vector<std::function<void(bool)>> hideCallbacks;
};
