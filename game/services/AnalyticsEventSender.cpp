/*
 * Turns the linked economy objects' current values into one event. Every figure but the distance
 * is read during the call, so the caller must have updated them first.
 */
#include "game/services/AnalyticsEventSender.h"

#include "engine/core/SceneObject.h"
#include "game/economy/PlayTimes.h"
#include "game/economy/PlayerLevel.h"
#include "platform/analytics/AnalyticsService.h"

#include <string>
#include <vector>

void AnalyticsEventSender::Start() { GetObject().GetScene().KeepOnSceneChange(GetObject()); }

// The scene must have set all four references before the first call.
void AnalyticsEventSender::PostScore(float distance) {
    std::vector<AnalyticsParameter> parameters{
        {std::string(AnalyticsNames::PARAMETER_SCORE), static_cast<double>(distance)},
        {"play_times", int64_t{_playTimes->Value()}},
        {"spin", int64_t{_spinLevel->Level()}},
        {"boost", int64_t{_boostLevel->Level()}},
        {"coin", int64_t{_coinLevel->Level()}},
    };
    AnalyticsServices::Of(GetEngine())
        .LogEvent(AnalyticsNames::EVENT_POST_SCORE, std::move(parameters));
}
