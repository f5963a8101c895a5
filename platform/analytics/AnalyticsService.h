// The analytics service: events with a name and an ordered list of typed parameters (64-bit
// floats and integers), and the names the service predefines. Game code reaches the process's
// service through AnalyticsServices::Current(); the app installs one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The service's own names; the game takes them from here and holds no text for them.
namespace AnalyticsNames {
inline constexpr std::string_view EVENT_POST_SCORE = "post_score";
inline constexpr std::string_view PARAMETER_SCORE = "score";
} // namespace AnalyticsNames

struct AnalyticsParameter {
    std::string name;
    std::variant<double, int64_t> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters; // in the order given
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Main thread. Records the event; sending is the service's business and never blocks.
    virtual void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) = 0;
};

namespace AnalyticsServices {
// The installed service; with none, one that drops every event.
AnalyticsService& Current();
// Installs `service` (not owned; null uninstalls). The caller keeps it alive while installed.
void SetCurrent(AnalyticsService* service);

// Installs a service for its own lifetime and puts the previous one back (tests, the app).
class Scope {
public:
    explicit Scope(AnalyticsService& service);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    AnalyticsService* _previous;
};
} // namespace AnalyticsServices
