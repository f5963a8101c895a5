/*
 * Writes each event as JSON into a durable outbox and, when an address is set, uploads from there
 * on a worker thread. LogEvent appends first and then raises a pending flag under the mutex; the
 * worker wakes on that flag, sends a batch and backs off after a failure. The outbox itself is
 * used by both threads without that mutex.
 */
#include "platform/analytics/LocalAnalytics.h"

#include "engine/core/Log.h"
#include "platform/net/Http.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// An event as the outbox keeps it and the collector gets it. The time is when it was logged,
// since a batch may go out long after; nothing about the player goes in.
std::string Encode(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::json params = nlohmann::json::array();
    for (const AnalyticsParameter& p : parameters) {
        if (const double* d = std::get_if<double>(&p.value))
            params.push_back({{"name", p.name}, {"type", "double"}, {"value", *d}});
        else
            params.push_back(
                {{"name", p.name}, {"type", "int64"}, {"value", std::get<int64_t>(p.value)}});
    }
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    nlohmann::json event{
        {"name", std::string(name)}, {"time_ms", now.count()}, {"parameters", std::move(params)}};
    return event.dump();
}
} // namespace

LocalAnalytics::LocalAnalytics(std::unique_ptr<Outbox> outbox, LocalAnalyticsSetup setup)
    : _setup(std::move(setup)), _outbox(std::move(outbox)) {
    if (_setup.url.empty()) return;
    // Set before the thread exists, so no lock is needed; events left from an earlier run go out
    // without waiting for a new one.
    _pending = _outbox->Count() > 0;
    _worker = std::thread([this] { Run(); });
}

LocalAnalytics::~LocalAnalytics() {
    {
        // The flag is atomic, yet set under the mutex, so that it cannot change between the
        // worker's check and its sleep, where the wake-up would be lost.
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
}

void LocalAnalytics::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    if (!_outbox->Append(Encode(name, parameters))) return;
    if (_setup.url.empty()) return;
    {
        std::lock_guard lock(_mutex);
        _pending = true;
    }
    _wake.notify_one();
}

void LocalAnalytics::Run() {
    int failures = 0;
    Clock::time_point retryAt = Clock::now();
    std::unique_lock lock(_mutex);
    for (;;) {
        // A backoff wait ends at its time; a new event does not cut it short.
        _wake.wait_until(lock, retryAt, [&] { return _stop.load(); });
        _wake.wait(lock, [&] { return _stop || _pending; });
        if (_stop) return;
        // Cleared before the send, so an event logged while the lock is released raises it again
        // and is not overlooked.
        _pending = false;
        lock.unlock();
        std::string problem = SendBatch();
        lock.lock();
        if (_stop) return;
        if (problem.empty()) {
            failures = 0;
            retryAt = Clock::now();
            // A batch may leave events behind: 250 queued with a batch size of 100 go out as 100,
            // 100 and 50 without a pause.
            _pending = _pending || _outbox->Count() > 0;
            continue;
        }
        ++failures;
        ++_failedUploads;
        // With the defaults the waits are 2, 4, 8 s and so on; the eighth is 256 s and the ninth,
        // 512 s, is cut to 300. The exponent stops at 20 to keep the shift and the product from
        // overflowing.
        auto wait = _setup.firstRetry * (int64_t{1} << std::min(failures - 1, 20));
        wait = std::min<std::chrono::milliseconds>(wait, _setup.longestRetry);
        retryAt = Clock::now() + wait;
        _pending = true;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3g", wait.count() / 1000.0);
        // The address is left out: it may carry an access token.
        Log::Info("Analytics upload failed: " + problem + "; the events are kept, next try in " +
                  seconds + " s");
    }
}

std::string LocalAnalytics::SendBatch() {
    std::vector<OutboxRecord> records = _outbox->Oldest(_setup.batchSize);
    if (records.empty()) return {};
    nlohmann::json events = nlohmann::json::array();
    std::vector<int64_t> ids;
    for (OutboxRecord& r : records) {
        nlohmann::json event = nlohmann::json::parse(r.payload, nullptr, false);
        // Taken before the check below, so an unreadable record is removed with its batch.
        ids.push_back(r.id);
        if (!event.is_object()) continue; // not ours: nothing to send, and it must not block
        event["id"] = r.id;
        events.push_back(std::move(event));
    }
    HttpAnswer answer = Http::Send({.method = "POST",
                                    .url = _setup.url,
                                    .headers = {"Content-Type: application/json"},
                                    .body = nlohmann::json{{"events", std::move(events)}}.dump(),
                                    .timeout = _setup.timeout,
                                    .userAgent = "sawfling-analytics"},
                                   _stop);
    if (!answer.Ok()) return answer.Problem();
    if (!_outbox->Remove(ids)) return "the sent events could not be removed from the outbox";
    _sent += records.size();
    return {};
}
