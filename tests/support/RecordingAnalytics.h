// The analytics double for tests: keeps every event logged, in order.
#pragma once

#include "platform/analytics/AnalyticsService.h"

#include <string>
#include <vector>

class RecordingAnalytics final : public AnalyticsService {
public:
    void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) override {
        events.push_back({std::string(name), std::move(parameters)});
    }

    std::vector<AnalyticsEvent> events;
};
