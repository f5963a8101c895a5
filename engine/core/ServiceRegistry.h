// An engine's services by type: the preference store, the outside services the app installs,
// engine modules that game code asks for. Set entries are not owned (their owner keeps them
// alive while set and longer than the scenes that use them); Emplace makes one the registry
// owns. Main thread only, like everything that reads them.
#pragma once

#include "engine/core/Assert.h"

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

class ServiceRegistry {
public:
    // Makes `service` the engine's T, replacing any earlier one.
    template <class T>
    void Set(T& service) {
        Put(typeid(T), &service, nullptr);
    }
    // Makes a T the registry owns the engine's T; it lives until replaced or the engine ends.
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        auto owned = std::make_shared<T>(std::forward<Args>(args)...);
        T& service = *owned;
        Put(typeid(T), &service, std::move(owned));
        return service;
    }
    // Takes the engine's T off; an owned one is destroyed.
    template <class T>
    void Remove() {
        Drop(typeid(T));
    }
    // The engine's T; null when none is set.
    template <class T>
    T* Find() const {
        return static_cast<T*>(Lookup(typeid(T)));
    }
    // The engine's T; a missing one is a programmer error.
    template <class T>
    T& Get() const {
        T* service = Find<T>();
        SF_ASSERT(service != nullptr, "a service the engine was never given");
        return *service;
    }

private:
    struct Entry {
        std::type_index type;
        void* service;
        std::shared_ptr<void> owned;
    };
    void Put(std::type_index type, void* service, std::shared_ptr<void> owned);
    void Drop(std::type_index type);
    void* Lookup(std::type_index type) const;

    std::vector<Entry> _entries;
};

// Sets a service for its own lifetime and puts back the one before it (tests, tools). Made
// after the engine, so it ends first.
template <class T>
class ServiceScope {
public:
    ServiceScope(ServiceRegistry& services, T& service)
        : _services(&services), _previous(services.Find<T>()) {
        services.Set<T>(service);
    }
    ~ServiceScope() {
        if (_previous)
            _services->Set<T>(*_previous);
        else
            _services->Remove<T>();
    }
    ServiceScope(const ServiceScope&) = delete;
    ServiceScope& operator=(const ServiceScope&) = delete;

private:
    ServiceRegistry* _services;
    T* _previous;
};
