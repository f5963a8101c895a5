/*
 * Keeps its object across scene changes from Start on; an impact while switched off is dropped,
 * not queued.
 */
#include "game/feedback/HapticActiveManager.h"

#include "engine/core/SceneObject.h"
#include "platform/haptics/Haptics.h"

void HapticActiveManager::Start() { GetObject().GetScene().KeepOnSceneChange(GetObject()); }

void HapticActiveManager::Impact() {
    if (_isActivated) Haptics::Of(GetEngine()).Impact(HapticImpact::Light);
}
