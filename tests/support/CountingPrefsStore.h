// A memory preference store that counts the writes reaching it, to show what was not written.
#pragma once

#include "engine/prefs/MemoryPrefsStore.h"

class CountingPrefsStore : public MemoryPrefsStore {
public:
    int writes = 0;
    bool SetInt(std::string_view k, int v) override {
        return ++writes, MemoryPrefsStore::SetInt(k, v);
    }
    bool SetFloat(std::string_view k, float v) override {
        return ++writes, MemoryPrefsStore::SetFloat(k, v);
    }
    bool SetString(std::string_view k, std::string_view v) override {
        return ++writes, MemoryPrefsStore::SetString(k, v);
    }
};
