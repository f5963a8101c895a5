// The install-attribution SDK: a client per API key whose Connect reports that the app was
// opened. Game code reaches the process's SDK through InstallAttributions::Current(), and the
// key the settings gave through InstallAttributions::ApiKey(); the app installs both.
#pragma once

#include <string>
#include <string_view>

class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    // Main thread. Reports an app open; returns at once, results are not reported back.
    virtual void Connect() = 0;
};

class InstallAttribution {
public:
    virtual ~InstallAttribution() = default;
    // Main thread. The client for `apiKey`, the same one for the same key; the SDK owns it.
    virtual AttributionClient& GetInstance(const std::string& apiKey) = 0;
};

namespace InstallAttributions {
// 32 capital letters and digits: the form of an API key.
bool IsApiKey(std::string_view key);

// The installed SDK; with none, a local SDK of the process's own that only counts.
InstallAttribution& Current();
// The API key from the settings (empty when none is set); kept in memory, never logged.
const std::string& ApiKey();
// Installs `sdk` (not owned; null uninstalls) with its key. The caller keeps it alive while
// installed.
void SetCurrent(InstallAttribution* sdk, std::string apiKey);

// Installs an SDK for its own lifetime and puts the previous one back (tests, the app).
class Scope {
public:
    Scope(InstallAttribution& sdk, std::string apiKey);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    InstallAttribution* _previous;
    std::string _previousKey;
};
} // namespace InstallAttributions
