// The program's analytics: every event goes first into a durable outbox in the data directory,
// so a kill right after LogEvent loses nothing. With an address set, a worker thread of its own
// sends the oldest events in batches as one JSON POST and removes them only after a 2xx; a
// failure waits before the next try, twice as long each time up to a ceiling. Without an
// address the outbox keeps the newest events up to its capacity.
#pragma once

#include "engine/prefs/Outbox.h"
#include "platform/analytics/AnalyticsService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct LocalAnalyticsSetup {
    // The collector's http or https address; empty: nothing is sent.
    std::string url;
    size_t batchSize = 100;
    std::chrono::milliseconds timeout{10'000};
    // The wait after the first failure; it doubles with each further one, up to the longest.
    std::chrono::milliseconds firstRetry{2'000};
    std::chrono::milliseconds longestRetry{5 * 60'000};
};

class LocalAnalytics final : public AnalyticsService {
public:
    // The outbox's file in the data directory and how many events it keeps at most.
    static constexpr std::string_view FILE_NAME = "analytics.sqlite3";
    static constexpr size_t OUTBOX_CAPACITY = 10'000;

    // Starts sending what earlier runs left, if an address is set.
    LocalAnalytics(std::unique_ptr<Outbox> outbox, LocalAnalyticsSetup setup);
    // Stops a transfer in flight; its events stay for the next run.
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    // In the outbox when this returns (or logged as an error when the disk refused it).
    void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) override;

    // Events not yet sent.
    size_t Queued() const { return _outbox->Count(); }
    // Events the collector has taken, and failed uploads, since this service started.
    size_t Sent() const { return _sent; }
    size_t FailedUploads() const { return _failedUploads; }

private:
    void Run();
    // Sends one batch of the oldest events; the problem, or empty once they are taken.
    std::string SendBatch();

    const LocalAnalyticsSetup _setup;
    std::unique_ptr<Outbox> _outbox;
    std::atomic<size_t> _sent{0};
    std::atomic<size_t> _failedUploads{0};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _pending = false; // the outbox may hold events to send
    std::atomic<bool> _stop{false};
    std::thread _worker; // last: starts once everything above is in place
};
