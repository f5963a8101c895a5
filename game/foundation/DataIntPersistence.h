// A persisted int value under a key set in the scene.
#pragma once

#include "game/foundation/DataPersistence.h"

class DataIntPersistence : public DataPersistence<int> {
public:
    explicit DataIntPersistence(std::string propertyName, int defaultValue = 0)
        : DataPersistence(std::move(propertyName), std::move(defaultValue)) {}

protected:
    void Write(int value) override;
    int Read() override;
};
