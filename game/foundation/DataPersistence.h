// A component that holds one value, loads it from the preference store when it is created and
// writes it back at every change. The concrete components pick the store's value type.
#pragma once

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/reactive/ReactiveValue.h"

#include <memory>
#include <string>

template <class T>
class DataPersistence : public Component {
public:
    // Valid from the creation step on.
    const T& Value() const { return Live().Value(); }
    // Writes to the store before returning, unless the value is the one already held.
    void SetValue(const T& value) { Live().SetValue(value); }
    // The live value as a stream: the current value at once, then every change.
    const ReactiveValue<T>& OnValueChanged() const { return Live(); }

protected:
    // The key and the value for a missing key come from the scene.
    DataPersistence(std::string propertyName, T defaultValue)
        : PropertyName(std::move(propertyName)), defaultValue(std::move(defaultValue)) {}

    virtual void Write(T value) = 0;
    virtual T Read() = 0;

    void Awake() override {
        T initial = Read();
        RP = std::make_unique<ReactiveValue<T>>(std::move(initial));
        // Delivers the loaded value at once, so the key exists in the store from here on.
        RP->Subscribe([this](const T& value) { Write(value); });
    }

    std::string PropertyName;
    T defaultValue;
    std::unique_ptr<ReactiveValue<T>> RP;

private:
    ReactiveValue<T>& Live() const {
        SF_ASSERT(RP != nullptr, "a persisted value is used before its creation step ran");
        return *RP;
    }
};
