#include "platform/analytics/AnalyticsService.h"

namespace {
// Nothing installed (a tool, a test that does not look at analytics): events go nowhere.
class DroppingAnalytics final : public AnalyticsService {
public:
    void LogEvent(std::string_view, std::vector<AnalyticsParameter>) override {}
};

AnalyticsService* installed = nullptr;
} // namespace

namespace AnalyticsServices {
AnalyticsService& Current() {
    if (installed) return *installed;
    static DroppingAnalytics dropping;
    return dropping;
}

void SetCurrent(AnalyticsService* service) { installed = service; }

Scope::Scope(AnalyticsService& service) : _previous(installed) { installed = &service; }

Scope::~Scope() { installed = _previous; }
} // namespace AnalyticsServices
