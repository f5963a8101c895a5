// The conversion-data attribution SDK: debug logging, start-up with a developer key, an app
// identifier and an optional receiver, the start itself, and the SDK's logger. Game code reaches
// its engine's SDK through ConversionDatas::Of(engine) and the keys the settings gave through
// ConversionDatas::Keys(engine); the app installs both.
#pragma once

#include "engine/core/ServiceRegistry.h"
#include <string>
#include <string_view>

class Engine;

// Where the SDK's answers go, always on the frame loop.
class ConversionDataReceiver {
public:
    virtual ~ConversionDataReceiver() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class ConversionDataSdk {
public:
    virtual ~ConversionDataSdk() = default;

    // Main thread, like every call here.
    virtual void SetDebugLogging(bool on) = 0;
    // `receiver` (not owned) or null for none; a receiver leaves through ForgetReceiver before
    // it goes away.
    virtual void Init(const std::string& devKey, const std::string& appId,
                      ConversionDataReceiver* receiver) = 0;
    virtual void Start() = 0;
    // Nothing reaches `receiver` from now on.
    virtual void ForgetReceiver(ConversionDataReceiver* receiver) = 0;
    // One "<label> <text>" line at info level.
    virtual void Log(std::string_view label, std::string_view text) = 0;
};

struct ConversionKeys {
    std::string devKey; // secret: kept in memory, never logged
    std::string appId;
    bool debug = false;
};

namespace ConversionDatas {
// The engine's SDK; with none, a local SDK of the engine's own without an address.
ConversionDataSdk& Of(Engine& engine);
// The keys from the settings (empty when none are set).
const ConversionKeys& Keys(const Engine& engine);
// Makes `sdk` (not owned) the engine's, with its keys. The caller keeps it alive longer than
// the engine.
void Install(Engine& engine, ConversionDataSdk& sdk, ConversionKeys keys);
// Makes `sdk` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<ConversionDataSdk> {
public:
    Scope(Engine& engine, ConversionDataSdk& sdk, ConversionKeys keys);
};
} // namespace ConversionDatas
