#include "engine/prefs/MemoryPrefsStore.h"

#include "engine/core/Log.h"

namespace {
template <class T>
const T* Find(const auto& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
} // namespace

int MemoryPrefsStore::GetInt(std::string_view key, int fallback) const {
    const int* v = Find<int>(_values, key);
    return v ? *v : fallback;
}

float MemoryPrefsStore::GetFloat(std::string_view key, float fallback) const {
    const float* v = Find<float>(_values, key);
    return v ? *v : fallback;
}

std::string MemoryPrefsStore::GetString(std::string_view key, std::string_view fallback) const {
    const std::string* v = Find<std::string>(_values, key);
    return v ? *v : std::string(fallback);
}

bool MemoryPrefsStore::SetInt(std::string_view key, int value) { return Write(key, value); }
bool MemoryPrefsStore::SetFloat(std::string_view key, float value) { return Write(key, value); }
bool MemoryPrefsStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, std::string(value));
}

bool MemoryPrefsStore::HasKey(std::string_view key) const { return _values.contains(key); }

bool MemoryPrefsStore::DeleteKey(std::string_view key) {
    if (_failWrites) {
        Log::Error("preference delete of \"" + std::string(key) + "\" failed (writes disabled)");
        return false;
    }
    if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
    return true;
}

bool MemoryPrefsStore::Write(std::string_view key, Value value) {
    if (_failWrites) {
        Log::Error("preference write of \"" + std::string(key) + "\" failed (writes disabled)");
        return false;
    }
    if (auto it = _values.find(key); it != _values.end())
        it->second = std::move(value);
    else
        _values.emplace(std::string(key), std::move(value));
    return true;
}
