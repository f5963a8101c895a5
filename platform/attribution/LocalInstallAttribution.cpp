/*
 * Turns each app open into a count, a log line and, given an address and a well-formed key, a POST
 * queued on the worker. Clients hold only a reference to the SDK and their key, and pass every
 * Connect on to Report, so counting and checks sit in one place.
 */
#include "platform/attribution/LocalInstallAttribution.h"

#include "engine/core/Log.h"
#include "platform/net/Http.h"

class LocalInstallAttribution::Client final : public AttributionClient {
public:
    Client(LocalInstallAttribution& sdk, std::string apiKey)
        : _sdk(sdk), _apiKey(std::move(apiKey)) {}
    void Connect() override { _sdk.Report(_apiKey); }

private:
    LocalInstallAttribution& _sdk;
    const std::string _apiKey;
};

LocalInstallAttribution::LocalInstallAttribution(LocalInstallAttributionSetup setup)
    : _setup(std::move(setup)), _worker(_setup.closingGrace) {}

LocalInstallAttribution::~LocalInstallAttribution() {
    // Closed here rather than by the member's destructor, since the number of dropped reports is
    // needed for the log.
    if (size_t dropped = _worker.Close(); dropped > 0)
        Log::Info("Attribution: " + std::to_string(dropped) +
                  " app open report(s) not sent before closing");
}

AttributionClient& LocalInstallAttribution::GetInstance(const std::string& apiKey) {
    // The entry is never erased, so the returned reference stays valid as long as the SDK.
    auto& client = _clients[apiKey];
    if (!client) client = std::make_unique<Client>(*this, apiKey);
    return *client;
}

void LocalInstallAttribution::Report(const std::string& apiKey) {
    ++_connects;
    Log::Info("Attribution: app open reported (" + std::to_string(_connects) + ")");
    if (_setup.url.empty()) return;
    // The form check also keeps line breaks out of the header.
    if (!InstallAttributions::IsApiKey(apiKey)) {
        if (!_warnedKey)
            Log::Warning("Attribution: no usable API key; app opens are counted, not sent");
        _warnedKey = true;
        return;
    }
    HttpRequest request{.method = "POST",
                        .url = _setup.url,
                        .headers = {"Content-Type: application/json", "X-Api-Key: " + apiKey},
                        .body = R"({"event":"app_open"})",
                        .timeout = _setup.timeout,
                        .userAgent = "sawfling-attribution"};
    // The task owns its request and touches nothing of this object.
    _worker.Post([request = std::move(request)](const std::atomic<bool>& stop) {
        HttpAnswer answer = Http::Send(request, stop);
        // A send cut short by a stop is not logged as a failure.
        if (!answer.Ok() && !answer.stopped)
            Log::Info("Attribution: the app open report failed: " + answer.Problem());
    });
}
