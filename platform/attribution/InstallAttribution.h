// The install-attribution SDK: a client per API key whose Connect reports that the app was
// opened. Game code reaches its engine's SDK through InstallAttributions::Of(engine), and the
// key the settings gave through InstallAttributions::ApiKey(engine); the app installs both.
#pragma once

#include "engine/core/ServiceRegistry.h"
#include <string>
#include <string_view>

class Engine;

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

// The engine's SDK; with none, a local SDK of the engine's own that only counts.
InstallAttribution& Of(Engine& engine);
// The API key from the settings (empty when none is set); kept in memory, never logged.
const std::string& ApiKey(const Engine& engine);
// Makes `sdk` (not owned) the engine's, with its key. The caller keeps it alive longer than
// the engine.
void Install(Engine& engine, InstallAttribution& sdk, std::string apiKey);
// Makes `sdk` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<InstallAttribution> {
public:
    Scope(Engine& engine, InstallAttribution& sdk, std::string apiKey);
};
} // namespace InstallAttributions
