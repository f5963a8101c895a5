// The preference store: integers, floats and strings by key, read with a default for a missing
// key. Writes are synchronous: when a Set returns true the value is on disk. Game code reaches
// the process's store through Prefs::Current().
#pragma once

#include <string>
#include <string_view>

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    // A key holds one value of one type. A missing key, or one holding another type (an int read
    // as a float, say), reads as `fallback`; nothing is converted.
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;

    // Replaces the key's value, whatever type it held. False when the write failed; the failure
    // is logged as an error and the previous value stays.
    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual bool SetFloat(std::string_view key, float value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;

    // True when the key holds a value of any type.
    virtual bool HasKey(std::string_view key) const = 0;
    // Removes the key; deleting a missing key succeeds. False when the write failed (logged).
    virtual bool DeleteKey(std::string_view key) = 0;
};

namespace Prefs {
// The store that game code reads and writes. Using it before one is installed is a programmer
// error and aborts with a message.
PrefsStore& Current();
bool HasCurrent();
// Installs `store` (not owned; null uninstalls). The caller keeps it alive while installed.
void SetCurrent(PrefsStore* store);

// Installs a store for its own lifetime and puts the previous one back (tests, the app's main).
class Scope {
public:
    explicit Scope(PrefsStore& store);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    PrefsStore* _previous;
};
} // namespace Prefs
