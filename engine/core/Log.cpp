/*
 * Passes each log line to the registered sinks in the order they were added, with one mutex
 * guarding both the list and the writes. StreamLogSink puts lines on a C stream, while CaptureLog
 * registers a sink of its own that stores them for later queries.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <mutex>

namespace {
// Lines may come from worker threads (a network stand-in logging); the sink list is guarded.
std::mutex gLogMutex;
// Built on first use, so code that logs during static initialization finds a constructed list.
std::vector<std::shared_ptr<LogSink>>& Sinks() {
    static std::vector<std::shared_ptr<LogSink>> sinks;
    return sinks;
}
} // namespace

std::string_view LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

namespace Log {
void Write(LogLevel level, std::string_view message) {
    // Held while the sinks write, which keeps lines from different threads whole. The mutex is not
    // recursive, so a sink must not log, add or remove sinks from its Write.
    std::lock_guard lock(gLogMutex);
    for (auto& sink : Sinks()) sink->Write(level, message);
}
void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

void AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(gLogMutex);
    Sinks().push_back(std::move(sink));
}
void RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(gLogMutex);
    // Removes every occurrence, so a sink added twice is gone after one call; an unknown sink
    // changes nothing.
    std::erase(Sinks(), sink);
}
} // namespace Log

StreamLogSink::StreamLogSink(std::FILE* stream, bool ownsStream)
    : _stream(stream), _owns(ownsStream) {}
StreamLogSink::~StreamLogSink() {
    if (_owns) std::fclose(_stream);
}
void StreamLogSink::Write(LogLevel level, std::string_view message) {
    std::string_view name = LevelName(level);
    // Written by length because a string_view need not end in a NUL.
    std::fwrite(name.data(), 1, name.size(), _stream);
    std::fputc(' ', _stream);
    std::fwrite(message.data(), 1, message.size(), _stream);
    std::fputc('\n', _stream);
    std::fflush(_stream);
}

struct CaptureLog::Sink : LogSink {
    std::vector<LogEntry> entries;
    void Write(LogLevel level, std::string_view message) override {
        // The text is copied since the view may not outlive the call.
        entries.push_back({level, std::string(message)});
    }
};

CaptureLog::CaptureLog() : _sink(std::make_shared<Sink>()) { Log::AddSink(_sink); }
CaptureLog::~CaptureLog() { Log::RemoveSink(_sink); }
const std::vector<LogEntry>& CaptureLog::Entries() const { return _sink->entries; }
size_t CaptureLog::Count(LogLevel level) const {
    return std::count_if(_sink->entries.begin(), _sink->entries.end(),
                         [&](const LogEntry& e) { return e.level == level; });
}
bool CaptureLog::Contains(LogLevel level, std::string_view message) const {
    // Matches the whole message, not a part of it.
    return std::any_of(_sink->entries.begin(), _sink->entries.end(),
                       [&](const LogEntry& e) { return e.level == level && e.message == message; });
}
void CaptureLog::Clear() { _sink->entries.clear(); }
