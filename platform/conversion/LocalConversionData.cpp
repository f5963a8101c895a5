/*
 * Asks for conversion data with a GET on the worker and brings the answer back to the frame loop
 * through the dispatcher. Init must come before Start, which uses its keys. The receiver and
 * dispatcher sit in a shared target under a mutex, so a receiver can leave while a request runs
 * and the answer is dropped.
 */
#include "platform/conversion/LocalConversionData.h"

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "platform/net/Http.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {
// Visible ASCII only: the value goes into a request header.
bool IsHeaderSafe(const std::string& value) {
    // A space or line break fails, so a value cannot end its header line and begin another; bytes
    // above 0x7e fail whether char is signed or not.
    return !value.empty() &&
           std::all_of(value.begin(), value.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}
} // namespace

// Where answers go. The worker reads the dispatcher, the frame loop reads the receiver; the
// receiver's departure clears both.
struct LocalConversionData::Target {
    std::mutex mutex;
    Dispatcher* dispatcher = nullptr;
    ConversionDataReceiver* receiver = nullptr;
};

LocalConversionData::LocalConversionData(LocalConversionDataSetup setup)
    : _setup(std::move(setup)), _target(std::make_shared<Target>()), _worker(_setup.closingGrace) {}

LocalConversionData::~LocalConversionData() { _worker.Close(); }

void LocalConversionData::SetDebugLogging(bool on) { _debug = on; }

void LocalConversionData::Init(const std::string& devKey, const std::string& appId,
                               ConversionDataReceiver* receiver) {
    _devKey = devKey;
    _appId = appId;
    {
        std::lock_guard lock(_target->mutex);
        _target->receiver = receiver;
        _target->dispatcher = receiver ? _dispatcher : nullptr;
    }
    Debug(std::string("initialised for app \"") + appId + "\", " +
          (receiver ? "with a receiver" : "without a receiver"));
}

void LocalConversionData::Start() {
    ++_starts;
    if (_setup.url.empty()) {
        Debug("started; no address is set, so no conversion data is asked for");
        return;
    }
    if (!IsHeaderSafe(_devKey) || !IsHeaderSafe(_appId)) {
        ::Log::Warning("Conversion data SDK: no usable developer key or app id; nothing is asked");
        return;
    }
    Debug("started; asking for the conversion data");
    HttpRequest request{
        .method = "GET",
        .url = _setup.url,
        .headers = {"Accept: application/json", "X-Dev-Key: " + _devKey, "X-App-Id: " + _appId},
        .timeout = _setup.timeout,
        .maxAnswerBytes = _setup.maxAnswerBytes,
        .userAgent = "sawfling-conversion"};
    // The task and the answer it posts share the target, not this object, so an answer still
    // waiting in the dispatcher may outlive the SDK.
    _worker.Post([request = std::move(request), target = _target](const std::atomic<bool>& stop) {
        HttpAnswer answer = Http::Send(request, stop);
        if (answer.stopped) return;
        std::lock_guard lock(target->mutex);
        if (!target->dispatcher) return;
        // Posted with the mutex held, so the dispatcher cannot be cleared in between; Post must
        // not run the work in place, as it locks the same mutex.
        target->dispatcher->Post(
            [target, ok = answer.Ok(), text = answer.Ok() ? answer.body : answer.Problem()] {
                // Read at delivery, so a receiver forgotten since the post gets nothing. The lock
                // ends before the callback, which may then call Init or ForgetReceiver without a
                // deadlock.
                ConversionDataReceiver* receiver;
                {
                    std::lock_guard lock(target->mutex);
                    receiver = target->receiver;
                }
                if (!receiver) return;
                if (ok)
                    receiver->onConversionDataSuccess(text);
                else
                    receiver->onConversionDataFail(text);
            });
    });
}

void LocalConversionData::ForgetReceiver(ConversionDataReceiver* receiver) {
    std::lock_guard lock(_target->mutex);
    // A receiver that was already replaced leaves the current one in place.
    if (_target->receiver != receiver) return;
    _target->receiver = nullptr;
    _target->dispatcher = nullptr;
}

void LocalConversionData::Log(std::string_view label, std::string_view text) {
    std::string line(label);
    line += ' ';
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters; unsigned, they go through unchanged.
        auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            // An escape byte, 0x1b, becomes the four characters \x1b.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            line += escaped;
        } else {
            line += c;
        }
    }
    ::Log::Info(line);
}

void LocalConversionData::Debug(const std::string& line) {
    if (_debug) ::Log::Info("Conversion data SDK: " + line);
}
