// The analytics service: events with a name and an ordered list of typed parameters (64-bit
// floats and integers), and the names the service predefines. Game code reaches its engine's
// service through AnalyticsServices::Of(engine); the app installs one.
#pragma once

#include "engine/core/ServiceRegistry.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Engine;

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
// The engine's service; with none, one that drops every event.
AnalyticsService& Of(Engine& engine);
// Makes `service` (not owned) the engine's. The caller keeps it alive longer than the engine.
void Install(Engine& engine, AnalyticsService& service);
// Makes `service` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<AnalyticsService> {
public:
    Scope(Engine& engine, AnalyticsService& service);
};
} // namespace AnalyticsServices
