#include "platform/analytics/AnalyticsService.h"

#include "engine/core/Engine.h"

namespace {
// Nothing installed (a tool, a test that does not look at analytics): events go nowhere.
class DroppingAnalytics final : public AnalyticsService {
public:
    void LogEvent(std::string_view, std::vector<AnalyticsParameter>) override {}
};
} // namespace

namespace AnalyticsServices {
AnalyticsService& Of(Engine& engine) {
    if (AnalyticsService* service = engine.Services().Find<AnalyticsService>()) return *service;
    auto& dropping = engine.Services().Emplace<DroppingAnalytics>();
    engine.Services().Set<AnalyticsService>(dropping);
    return dropping;
}

void Install(Engine& engine, AnalyticsService& service) {
    engine.Services().Set<AnalyticsService>(service);
}

Scope::Scope(Engine& engine, AnalyticsService& service)
    : ServiceScope<AnalyticsService>(engine.Services(), service) {}
} // namespace AnalyticsServices
