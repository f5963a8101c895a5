/*
 * Keeps a store's first error and links a store to its engine through the engine's service
 * registry, where Of aborts on a missing store and Find returns null.
 */
#include "engine/prefs/PrefsStore.h"

#include "engine/core/Engine.h"

#include <cstdio>
#include <cstdlib>

void PrefsStore::Fail(std::string message) const {
    // Const reads fail through here too, which is why `_failure` is mutable.
    if (_failure.empty()) _failure = std::move(message);
}

namespace Prefs {
PrefsStore& Of(const Engine& engine) {
    PrefsStore* store = Find(engine);
    if (!store) {
        // Carrying on would silently drop the player's progress.
        std::fprintf(stderr, "the engine's preference store is used before one was installed\n");
        std::abort();
    }
    return *store;
}

PrefsStore* Find(const Engine& engine) { return engine.Services().Find<PrefsStore>(); }

void Install(Engine& engine, PrefsStore& store) { engine.Services().Set<PrefsStore>(store); }

Scope::Scope(Engine& engine, PrefsStore& store)
    : ServiceScope<PrefsStore>(engine.Services(), store) {}
} // namespace Prefs
