// libcurl, loaded at the first HTTP exchange instead of at every start: with its own libraries
// it is about a third of what the dynamic linker maps before `main`, and only the platform
// services' workers ever use it. Loaded once per process, from any thread.
#pragma once

#include <curl/curl.h>

#include <string>

// The libcurl functions the HTTP client calls.
struct CurlApi {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

namespace CurlLibrary {
// The library the build linked against, by its soname ("libcurl.so.4").
const char* Soname();
// Loads the library (and initialises it) on the first call; the functions, or null when it is
// missing or unusable, with `error` saying why. A failure is warned about once and every later
// call gives the same answer.
const CurlApi* Get(std::string& error);
} // namespace CurlLibrary
