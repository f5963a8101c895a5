#include "engine/core/ServiceRegistry.h"

#include <algorithm>

void ServiceRegistry::Put(std::type_index type, void* service, std::shared_ptr<void> owned) {
    for (Entry& e : _entries) {
        if (e.type != type) continue;
        auto replaced = std::move(e.owned); // goes once the entry names the new one
        e.service = service;
        e.owned = std::move(owned);
        return;
    }
    _entries.push_back({type, service, std::move(owned)});
}

void ServiceRegistry::Drop(std::type_index type) {
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [&](const Entry& e) { return e.type == type; });
    if (it == _entries.end()) return;
    auto owned = std::move(it->owned); // destroyed after the entry is gone
    _entries.erase(it);
}

void* ServiceRegistry::Lookup(std::type_index type) const {
    // Asked for every frame: a type's name is one string in the program, so the names' addresses
    // are compared first, and the names themselves (a string compare each) only when none match.
    for (const Entry& e : _entries)
        if (e.type.name() == type.name()) return e.service;
    for (const Entry& e : _entries)
        if (e.type == type) return e.service;
    return nullptr;
}
