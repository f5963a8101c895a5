#include "game/foundation/DataIntPersistence.h"

#include "engine/prefs/PrefsStore.h"

void DataIntPersistence::Write(int value) { Prefs::Current().SetInt(PropertyName, value); }

int DataIntPersistence::Read() { return Prefs::Current().GetInt(PropertyName, defaultValue); }
