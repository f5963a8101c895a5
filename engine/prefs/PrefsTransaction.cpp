/*
 * Counts nested transactions in the store itself, so that just the outermost one begins, commits
 * or rolls back for real.
 */
#include "engine/prefs/PrefsTransaction.h"

PrefsTransaction::PrefsTransaction(PrefsStore& store)
    : _store(&store), _outermost(store._transactionDepth == 0) {
    ++store._transactionDepth;
    if (!_outermost) return;
    store._transactionDoomed = false;
    // A store that cannot begin has failed and refuses the writes that follow.
    (void)store.BeginWrites();
}

PrefsTransaction::~PrefsTransaction() {
    if (!_done) {
        // An inner scope cannot undo its own writes alone, so it dooms the whole: the outermost
        // Commit then rolls back and returns false.
        if (_outermost)
            _store->RollbackWrites();
        else
            _store->_transactionDoomed = true;
    }
    --_store->_transactionDepth;
}

bool PrefsTransaction::Commit() {
    if (_done) return !_store->Failed();
    _done = true;
    if (!_outermost) return !_store->Failed() && !_store->_transactionDoomed;
    if (_store->Failed() || _store->_transactionDoomed || !_store->CommitWrites()) {
        _store->RollbackWrites();
        return false;
    }
    return true;
}

namespace Prefs {
bool Atomically(PrefsStore& store, const std::function<void()>& writes) {
    PrefsTransaction transaction(store);
    // If `writes` throws, Commit is skipped and the destructor drops the writes.
    writes();
    return transaction.Commit();
}
} // namespace Prefs
