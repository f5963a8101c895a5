// A preference store held in memory, for tests and tools: same typing, failure and transaction
// rules as the file store, nothing survives the process. Not final, so a test may wrap its
// writes (to count them, say).
#pragma once

#include "engine/prefs/PrefsStore.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>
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

    // Stands in for a full or broken disk: the first `n` writes from now on succeed and every
    // later one fails (a commit counts as one write). The store then fails as the file store does.
    void FailWritesAfter(int n) { _writesLeft = n; }
    void SetFailWrites(bool fail) { _writesLeft = fail ? 0 : std::numeric_limits<int>::max(); }
    size_t Size() const { return _values.size(); }
    void Clear() { _values.clear(); }

protected:
    bool BeginWrites() override;
    bool CommitWrites() override;
    void RollbackWrites() override;

private:
    using Value = std::variant<int, float, std::string>;
    template <class T>
    const T* Find(std::string_view key, const char* type) const;
    bool Write(std::string_view key, std::optional<Value> value);
    bool TakeWrite(std::string_view what);

    std::map<std::string, Value, std::less<>> _values;
    // Inside a transaction: the pending writes, a missing value for a delete.
    std::optional<std::map<std::string, std::optional<Value>, std::less<>>> _pending;
    int _writesLeft = std::numeric_limits<int>::max();
};
