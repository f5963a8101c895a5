// The program's conversion-data SDK. With an address set, Start sends one HTTP(S) GET on a
// worker thread, the developer key and app identifier in the X-Dev-Key and X-App-Id headers
// (never in the address, never logged); a 2xx answer's body is the conversion data and any
// other outcome its failure, and either reaches the receiver on the frame loop, never on the
// worker. Without an address, or without a receiver, nothing is delivered. The desktop opens
// no app from a link, so the app-open attribution operations are never called.
#pragma once

#include "platform/conversion/ConversionData.h"
#include "platform/net/RequestWorker.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class Dispatcher;

struct LocalConversionDataSetup {
    // The service's http or https address; empty: Start sends nothing.
    std::string url;
    std::chrono::milliseconds timeout{10'000};
    size_t maxAnswerBytes = 64 * 1024;
    std::chrono::milliseconds closingGrace{2'000};
};

class LocalConversionData final : public ConversionDataSdk {
public:
    explicit LocalConversionData(LocalConversionDataSetup setup);
    ~LocalConversionData() override;

    void SetDebugLogging(bool on) override;
    // Answers to a receiver are handed to the frame loop of this dispatcher's engine; the
    // dispatcher outlives this. Without one a receiver hears nothing.
    void DeliverThrough(Dispatcher& dispatcher) { _dispatcher = &dispatcher; }
    void Init(const std::string& devKey, const std::string& appId,
              ConversionDataReceiver* receiver) override;
    void Start() override;
    void ForgetReceiver(ConversionDataReceiver* receiver) override;
    // Control characters in `text` are escaped, so one call stays one log line.
    void Log(std::string_view label, std::string_view text) override;

    int Starts() const { return _starts; }
    // Until the request sent so far is done (tests).
    bool WaitIdle(std::chrono::milliseconds timeout) { return _worker.WaitIdle(timeout); }

private:
    struct Target;
    void Debug(const std::string& line);

    const LocalConversionDataSetup _setup;
    Dispatcher* _dispatcher = nullptr;
    bool _debug = false;
    std::string _devKey;
    std::string _appId;
    int _starts = 0;
    // Shared with the worker's jobs, which may end after the receiver has gone.
    std::shared_ptr<Target> _target;
    RequestWorker _worker; // last: closes first, while the rest is still there
};
