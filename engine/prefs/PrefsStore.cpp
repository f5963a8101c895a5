#include "engine/prefs/PrefsStore.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
// The engine's one preference service; installed by the app (or a test) before game code runs.
std::atomic<PrefsStore*> gCurrent{nullptr};
} // namespace

void PrefsStore::Fail(std::string message) const {
    if (_failure.empty()) _failure = std::move(message);
}

namespace Prefs {
PrefsStore& Current() {
    PrefsStore* store = gCurrent.load(std::memory_order_acquire);
    if (!store) {
        // Carrying on would silently drop the player's progress.
        std::fprintf(stderr, "Prefs::Current() used before a preference store was installed\n");
        std::abort();
    }
    return *store;
}

bool HasCurrent() { return gCurrent.load(std::memory_order_acquire) != nullptr; }

void SetCurrent(PrefsStore* store) { gCurrent.store(store, std::memory_order_release); }

Scope::Scope(PrefsStore& store) : _previous(gCurrent.exchange(&store)) {}
Scope::~Scope() { gCurrent.store(_previous); }
} // namespace Prefs
