#include "game/foundation/DataFloatPersistence.h"

#include "engine/prefs/PrefsStore.h"

void DataFloatPersistence::Write(float value) { Prefs::Current().SetFloat(PropertyName, value); }

float DataFloatPersistence::Read() { return Prefs::Current().GetFloat(PropertyName, defaultValue); }
