/*
 * Stores one int in the engine's preferences under PropertyName, with defaultValue as the read
 * fallback.
 */
#include "game/foundation/DataIntPersistence.h"

#include "engine/prefs/PrefsStore.h"

void DataIntPersistence::Write(int value) { Prefs::Of(GetEngine()).SetInt(PropertyName, value); }

int DataIntPersistence::Read() { return Prefs::Of(GetEngine()).GetInt(PropertyName, defaultValue); }
