/*
 * Keeps preferences in a map, with a second map of pending writes laid over it while a transaction
 * is open. Reads ask the pending map first and fall back to the stored values. Sets and deletes go
 * through Write, which spends one unit of the write budget and then changes whichever map is
 * current. A commit merges the pending map into the stored one, and a rollback drops it.
 */
#include "engine/prefs/MemoryPrefsStore.h"

namespace {
const char* TypeName(size_t index) {
    // The order must match the alternatives of Value, since the index is the variant's own.
    static const char* const NAMES[] = {"an int", "a float", "a string"};
    return NAMES[index];
}
} // namespace

template <class T>
const T* MemoryPrefsStore::Find(std::string_view key, const char* type) const {
    const Value* value = nullptr;
    if (_pending)
        if (auto it = _pending->find(key); it != _pending->end()) {
            // A pending delete hides the stored value, so the caller gets its fallback before the
            // commit.
            if (!it->second) return nullptr;
            value = &*it->second;
        }
    if (!value) {
        auto it = _values.find(key);
        if (it == _values.end()) return nullptr;
        value = &it->second;
    }
    const T* typed = std::get_if<T>(value);
    if (!typed)
        Fail("preference \"" + std::string(key) + "\" in memory holds " + TypeName(value->index()) +
             " where " + type + " belongs: the store is damaged");
    return typed;
}

int MemoryPrefsStore::GetInt(std::string_view key, int fallback) const {
    const int* v = Find<int>(key, "an int");
    return v ? *v : fallback;
}

float MemoryPrefsStore::GetFloat(std::string_view key, float fallback) const {
    const float* v = Find<float>(key, "a float");
    return v ? *v : fallback;
}

std::string MemoryPrefsStore::GetString(std::string_view key, std::string_view fallback) const {
    const std::string* v = Find<std::string>(key, "a string");
    return v ? *v : std::string(fallback);
}

bool MemoryPrefsStore::SetInt(std::string_view key, int value) { return Write(key, value); }
bool MemoryPrefsStore::SetFloat(std::string_view key, float value) { return Write(key, value); }
bool MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, std::string(value));
}

bool MemoryPrefsStore::HasKey(std::string_view key) const {
    if (_pending)
        if (auto it = _pending->find(key); it != _pending->end()) return it->second.has_value();
    return _values.contains(key);
}

bool MemoryPrefsStore::DeleteKey(std::string_view key) { return Write(key, std::nullopt); }

// Spends one write from the budget, or fails the store once none is left. With a budget of 2, a
// transaction of two sets has both accepted and then fails at its commit.
bool MemoryPrefsStore::TakeWrite(std::string_view what) {
    if (Failed()) return false;
    if (_writesLeft <= 0) {
        Fail("cannot " + std::string(what) + " in memory: writes fail (a simulated full disk)");
        return false;
    }
    --_writesLeft;
    return true;
}

bool MemoryPrefsStore::Write(std::string_view key, std::optional<Value> value) {
    if (!TakeWrite("save preference \"" + std::string(key) + "\"")) return false;
    if (_pending) {
        (*_pending)[std::string(key)] = std::move(value);
    } else if (!value) {
        // Deleting an absent key succeeds, yet has already cost a write.
        if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
    } else if (auto it = _values.find(key); it != _values.end()) {
        it->second = std::move(*value);
    } else {
        _values.emplace(std::string(key), std::move(*value));
    }
    return true;
}

bool MemoryPrefsStore::BeginWrites() {
    _pending.emplace();
    return true;
}

bool MemoryPrefsStore::CommitWrites() {
    // Taken before anything is merged, so a refused commit leaves the stored values as they were
    // and the pending ones in place for a rollback. A transaction must be open, as the loop
    // dereferences the pending map.
    if (!TakeWrite("commit a transaction")) return false;
    for (auto& [key, value] : *_pending) {
        if (value)
            _values.insert_or_assign(key, std::move(*value));
        else if (auto it = _values.find(key); it != _values.end())
            _values.erase(it);
    }
    _pending.reset();
    return true;
}

void MemoryPrefsStore::RollbackWrites() { _pending.reset(); }
