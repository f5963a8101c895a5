/*
 * Stores one string in the engine's preferences under PropertyName; reads hand over defaultValue
 * as the fallback.
 */
#include "game/foundation/DataStringPersistence.h"

#include "engine/prefs/PrefsStore.h"

void DataStringPersistence::Write(std::string value) {
    Prefs::Of(GetEngine()).SetString(PropertyName, value);
}

std::string DataStringPersistence::Read() {
    return Prefs::Of(GetEngine()).GetString(PropertyName, defaultValue);
}
