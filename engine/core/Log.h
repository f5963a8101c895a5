// The debug log: information, warning and error lines, fanned out to sinks.
// Sinks are the engine's stderr and file outputs and, in tests, a capturing sink.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error", as the log file writes them.
std::string_view LevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Sinks are shared so that a test can keep reading its capture after removing it.
void AddSink(std::shared_ptr<LogSink> sink);
void RemoveSink(const std::shared_ptr<LogSink>& sink);
} // namespace Log

// Writes "<level> <message>" lines to a stream; flushes each line so a killed process keeps them.
class StreamLogSink : public LogSink {
public:
    explicit StreamLogSink(std::FILE* stream, bool ownsStream = false);
    ~StreamLogSink() override;
    void Write(LogLevel level, std::string_view message) override;

private:
    std::FILE* _stream;
    bool _owns;
};

struct LogEntry {
    LogLevel level;
    std::string message;
    bool operator==(const LogEntry&) const = default;
};

// Keeps every entry for tests; installs itself for its own lifetime.
class CaptureLog {
public:
    CaptureLog();
    ~CaptureLog();
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    const std::vector<LogEntry>& Entries() const;
    size_t Count(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view message) const;
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> _sink;
};
