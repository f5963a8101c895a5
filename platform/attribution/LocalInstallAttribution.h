// The program's install attribution: each Connect is counted and logged and, with an address
// set, becomes one HTTP(S) POST of {"event": "app_open"} on a worker thread, the API key in the
// X-Api-Key header (never in the address, never logged). Answers are not used; a failure is
// logged and not retried. Reports still queued when the program closes get a short grace.
#pragma once

#include "platform/attribution/InstallAttribution.h"
#include "platform/net/RequestWorker.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

struct LocalInstallAttributionSetup {
    // The attribution service's http or https address; empty: app opens are only counted.
    std::string url;
    std::chrono::milliseconds timeout{10'000};
    std::chrono::milliseconds closingGrace{2'000};
};

class LocalInstallAttribution final : public InstallAttribution {
public:
    explicit LocalInstallAttribution(LocalInstallAttributionSetup setup);
    ~LocalInstallAttribution() override;

    AttributionClient& GetInstance(const std::string& apiKey) override;

    // App opens reported, over every key.
    int Connects() const { return _connects; }
    // Until the reports posted so far are done (tests).
    bool WaitIdle(std::chrono::milliseconds timeout) { return _worker.WaitIdle(timeout); }

private:
    class Client;
    void Report(const std::string& apiKey);

    const LocalInstallAttributionSetup _setup;
    std::map<std::string, std::unique_ptr<Client>> _clients;
    int _connects = 0;
    bool _warnedKey = false;
    RequestWorker _worker; // last: closes first, while the rest is still there
};
