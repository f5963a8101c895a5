// The preference store: integers, floats and strings by key, read with a default for a missing
// key. Writes are synchronous: when a Set returns true the value is on disk. Writes that belong
// together go through a PrefsTransaction. Game code reaches its engine's store through
// Prefs::Of(engine).
#pragma once

#include "engine/core/ServiceRegistry.h"
#include <string>
#include <string_view>

class Engine;
class PrefsTransaction;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    // A key holds one value of one type. A missing key reads as `fallback`. A key holding another
    // type (an int read as a float, say) is a damaged store: it reads as `fallback`, nothing is
    // converted, and the store fails (below) so that the default is never written over it.
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;

    // Replaces the key's value, whatever type it held. False when the write failed; the store
    // then fails and the previous value stays. Inside a transaction the value is pending until
    // the transaction commits (reads see it at once).
    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual bool SetFloat(std::string_view key, float value) = 0;
    virtual bool SetString(std::string_view key, std::string_view value) = 0;

    // True when the key holds a value of any type.
    virtual bool HasKey(std::string_view key) const = 0;
    // Removes the key; deleting a missing key succeeds. False when the write failed.
    virtual bool DeleteKey(std::string_view key) = 0;

    // The first failure met: a write that did not reach the disk, or a damaged value read. Empty
    // while the store is sound. A failed store refuses every later write, so what is on disk
    // stays as the last successful write left it; its owner stops and reports the message
    // (which names the file and the reason). Nothing is logged here.
    const std::string& Failure() const { return _failure; }
    bool Failed() const { return !_failure.empty(); }

protected:
    // Keeps the first failure; later ones add nothing.
    void Fail(std::string message) const;

    // The store's side of a transaction, run only for the outermost one. Begin and Commit give
    // false (after Fail) when they could not; Rollback drops every pending write.
    virtual bool BeginWrites() = 0;
    virtual bool CommitWrites() = 0;
    virtual void RollbackWrites() = 0;

private:
    friend class PrefsTransaction;
    mutable std::string _failure;
    int _transactionDepth = 0;
    bool _transactionDoomed = false; // an inner transaction ended without committing
};

namespace Prefs {
// The engine's store, the one game code reads and writes. Using it before one is installed is
// a programmer error and aborts with a message.
PrefsStore& Of(const Engine& engine);
// The engine's store; null before one is installed.
PrefsStore* Find(const Engine& engine);
// Makes `store` (not owned) the engine's. The caller keeps it alive longer than the engine.
void Install(Engine& engine, PrefsStore& store);
// Makes `store` the engine's for its own lifetime and puts the previous one back (tests). Made
// after the engine, so it ends first.
class Scope : public ServiceScope<PrefsStore> {
public:
    Scope(Engine& engine, PrefsStore& store);
};
} // namespace Prefs
