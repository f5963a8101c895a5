// The install-attribution double for tests: records "GetInstance" and "Connect" calls with the
// key they were for, in order.
#pragma once

#include "platform/attribution/InstallAttribution.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Hands out one client per API key and writes both the lookups and the clients' connects to a
// single list, so their order across keys can be checked. The clients are owned here and hold a
// reference back, so they must not be used after this object.
class RecordingInstallAttribution final : public InstallAttribution {
public:
    struct Call {
        std::string what; // "GetInstance" or "Connect"
        std::string apiKey;
        bool operator==(const Call&) const = default;
    };

    AttributionClient& GetInstance(const std::string& apiKey) override {
        calls.push_back({"GetInstance", apiKey});
        auto& client = _clients[apiKey];
        // A repeated key adds another call but returns the same client, whose address stays valid
        // as the map grows.
        if (!client) client = std::make_unique<Client>(*this, apiKey);
        return *client;
    }
    int Connects() const {
        int n = 0;
        for (const Call& c : calls) n += c.what == "Connect";
        return n;
    }

    std::vector<Call> calls;

private:
    class Client final : public AttributionClient {
    public:
        Client(RecordingInstallAttribution& sdk, std::string key)
            : _sdk(sdk), _key(std::move(key)) {}
        void Connect() override { _sdk.calls.push_back({"Connect", _key}); }

    private:
        RecordingInstallAttribution& _sdk;
        std::string _key;
    };
    std::map<std::string, std::unique_ptr<Client>> _clients;
};
