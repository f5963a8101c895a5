// A persisted float value under a key set in the scene.
#pragma once

#include "game/foundation/DataPersistence.h"

class DataFloatPersistence : public DataPersistence<float> {
public:
    explicit DataFloatPersistence(std::string propertyName, float defaultValue = 0.0f)
        : DataPersistence(std::move(propertyName), std::move(defaultValue)) {}

protected:
    void Write(float value) override;
    float Read() override;
};
