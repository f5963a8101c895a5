#include "game/foundation/DataStringPersistence.h"

#include "engine/prefs/PrefsStore.h"

void DataStringPersistence::Write(std::string value) {
    Prefs::Current().SetString(PropertyName, value);
}

std::string DataStringPersistence::Read() {
    return Prefs::Current().GetString(PropertyName, defaultValue);
}
