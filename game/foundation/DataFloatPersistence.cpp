/*
 * Stores one float in the engine's preferences under PropertyName; reads pass defaultValue as the
 * fallback.
 */
#include "game/foundation/DataFloatPersistence.h"

#include "engine/prefs/PrefsStore.h"

void DataFloatPersistence::Write(float value) {
    Prefs::Of(GetEngine()).SetFloat(PropertyName, value);
}

float DataFloatPersistence::Read() {
    return Prefs::Of(GetEngine()).GetFloat(PropertyName, defaultValue);
}
