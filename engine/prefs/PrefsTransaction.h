// Writes that belong together (a purchase: the coins and the level) reach the store as one: all
// of them or none. A transaction lives on the stack around the writes; Commit applies them, and
// leaving the scope without a commit drops them. A transaction started inside another joins it,
// and the outermost one decides.
#pragma once

#include "engine/prefs/PrefsStore.h"

#include <functional>

class PrefsTransaction {
public:
    explicit PrefsTransaction(PrefsStore& store);
    // Drops the pending writes unless Commit ran.
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

    // True when every write is on disk (for a joined transaction: none failed so far). False
    // leaves the store as it was before the outermost transaction began; a store that could not
    // write has failed (PrefsStore::Failure).
    [[nodiscard]] bool Commit();

private:
    PrefsStore* _store;
    bool _outermost;
    bool _done = false;
};

namespace Prefs {
// Runs `writes` as one transaction on `store`: true when all of them are on disk.
bool Atomically(PrefsStore& store, const std::function<void()>& writes);
} // namespace Prefs
