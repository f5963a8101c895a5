// The conversion-data attribution SDK: debug logging, start-up with a developer key, an app
// identifier and an optional receiver, the start itself, and the SDK's logger. Game code reaches
// the process's SDK through ConversionDatas::Current() and the keys the settings gave through
// ConversionDatas::Keys(); the app installs both.
#pragma once

#include <string>
#include <string_view>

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
// The installed SDK; with none, a local SDK of the process's own without an address.
ConversionDataSdk& Current();
// The keys from the settings (empty when none are set).
const ConversionKeys& Keys();
// Installs `sdk` (not owned; null uninstalls) with its keys. The caller keeps it alive while
// installed.
void SetCurrent(ConversionDataSdk* sdk, ConversionKeys keys);

// Installs an SDK for its own lifetime and puts the previous one back (tests, the app).
class Scope {
public:
    Scope(ConversionDataSdk& sdk, ConversionKeys keys);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    ConversionDataSdk* _previous;
    ConversionKeys _previousKeys;
};
} // namespace ConversionDatas
