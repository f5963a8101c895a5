/*
 * Funnels the first frame and each resume through one connect call, using API_KEY as it stands
 * then.
 */
#include "game/services/AttributionManager.h"

#include "platform/attribution/InstallAttribution.h"

void AttributionManager::Start() { Connect(); }

void AttributionManager::OnApplicationPause(bool pauseStatus) {
    if (!pauseStatus) Connect();
}

void AttributionManager::Connect() {
    InstallAttributions::Of(GetEngine()).GetInstance(API_KEY).Connect();
}
