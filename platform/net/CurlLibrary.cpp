/*
 * Binds libcurl at run time through dlopen and dlsym and hands out one process-wide table of its
 * functions. Get runs LoadCurl once; LoadCurl resolves the table's entries, then does curl's
 * global setup, and only when all of that worked does Get return the table. A failure is kept as
 * text and given to later callers without another attempt.
 */
#include "platform/net/CurlLibrary.h"

#include "engine/core/Log.h"

#include <dlfcn.h>

#include <mutex>

namespace {
struct CurlLoad {
    CurlApi api{};
    bool ok = false;
    std::string error;
};

// `missing` keeps only the first absent name, so the caller can look up everything and check once
// at the end.
template <typename F>
bool FindFunction(void* library, const char* name, F& function, std::string& missing) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function && missing.empty()) missing = name;
    return function != nullptr;
}

CurlLoad LoadCurl() {
    CurlLoad loaded;
    // Kept open for the process's life: workers may hold its handles until they end.
    void* library = dlopen(CurlLibrary::Soname(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror may return null, which must not reach std::string.
        const char* why = dlerror();
        loaded.error = std::string(CurlLibrary::Soname()) + " cannot be loaded" +
                       (why ? std::string(" (") + why + ")" : std::string());
        return loaded;
    }
    CurlApi& a = loaded.api;
    std::string missing;
    FindFunction(library, "curl_easy_init", a.easy_init, missing);
    FindFunction(library, "curl_easy_setopt", a.easy_setopt, missing);
    FindFunction(library, "curl_easy_perform", a.easy_perform, missing);
    FindFunction(library, "curl_easy_getinfo", a.easy_getinfo, missing);
    FindFunction(library, "curl_easy_strerror", a.easy_strerror, missing);
    FindFunction(library, "curl_easy_cleanup", a.easy_cleanup, missing);
    FindFunction(library, "curl_slist_append", a.slist_append, missing);
    FindFunction(library, "curl_slist_free_all", a.slist_free_all, missing);
    FindFunction(library, "curl_multi_init", a.multi_init, missing);
    FindFunction(library, "curl_multi_add_handle", a.multi_add_handle, missing);
    FindFunction(library, "curl_multi_perform", a.multi_perform, missing);
    FindFunction(library, "curl_multi_info_read", a.multi_info_read, missing);
    FindFunction(library, "curl_multi_poll", a.multi_poll, missing);
    FindFunction(library, "curl_multi_remove_handle", a.multi_remove_handle, missing);
    FindFunction(library, "curl_multi_cleanup", a.multi_cleanup, missing);
    // Called only here, so it has no place in the table.
    decltype(&curl_global_init) globalInit = nullptr;
    FindFunction(library, "curl_global_init", globalInit, missing);
    if (!missing.empty()) {
        loaded.error = std::string(CurlLibrary::Soname()) + " lacks " + missing;
        return loaded;
    }
    // curl needs its global setup before a handle is made; call_once in Get keeps two threads from
    // running it together.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.error = std::string(CurlLibrary::Soname()) + " could not initialise";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}
} // namespace

namespace CurlLibrary {
const char* Soname() { return SAWFLING_CURL_SONAME; }

const CurlApi* Get(std::string& error) {
    // One load for the whole process: the library itself is process-wide.
    static std::once_flag once;
    static CurlLoad loaded;
    std::call_once(once, [] {
        loaded = LoadCurl();
        if (!loaded.ok)
            Log::Warning("HTTP: " + loaded.error +
                         "; nothing is sent or fetched over the network this run");
    });
    // `loaded` is written only inside call_once, so reading it here needs no lock. On success
    // `error` is left untouched.
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}
} // namespace CurlLibrary
