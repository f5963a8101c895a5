// A preference store held in memory, for tests and tools: same typing rules as the file store,
// nothing survives the process. Not final, so a test may wrap its writes (to count them, say).
#pragma once

#include "engine/prefs/PrefsStore.h"

#include <functional>
#include <map>
#include <variant>

class MemoryPrefsStore : public PrefsStore {
public:
    int GetInt(std::string_view key, int fallback = 0) const override;
    float GetFloat(std::string_view key, float fallback = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
    bool SetInt(std::string_view key, int value) override;
    bool SetFloat(std::string_view key, float value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;

    // Makes every later write fail (logged, value unchanged) until switched off, so that callers'
    // handling of a full or broken disk can be tested.
    void SetFailWrites(bool fail) { _failWrites = fail; }
    size_t Size() const { return _values.size(); }
    void Clear() { _values.clear(); }

private:
    using Value = std::variant<int, float, std::string>;
    bool Write(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> _values;
    bool _failWrites = false;
};
