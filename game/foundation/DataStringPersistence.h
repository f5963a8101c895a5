// A persisted string under a key set in the scene.
#pragma once

#include "game/foundation/DataPersistence.h"

#include <string>

class DataStringPersistence : public DataPersistence<std::string> {
public:
    explicit DataStringPersistence(std::string propertyName, std::string defaultValue = {})
        : DataPersistence(std::move(propertyName), std::move(defaultValue)) {}

protected:
    void Write(std::string value) override;
    std::string Read() override;
};
