// The HTTP library is loaded by the first fetch, not at start, and that fetch still gets the
// document. Checked in a fresh process of its own, since the library stays loaded once it is.
#include "platform/net/Http.h"
#include "platform/remoteconfig/LocalRemoteConfig.h"
#include "tests/platform/remoteconfig/LoopbackServer.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
bool HttpLibraryLoaded() {
    void* handle = dlopen(Http::LibraryName(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Null when every step holds, else which one failed. The server and the service are gone by the
// time it returns, so the process ends with no thread of theirs running.
const char* FetchLoadsTheLibrary() {
    if (HttpLibraryLoaded()) return "the HTTP library was loaded before any fetch";
    LoopbackServer server;
    server.Routes().Get("/config", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"InterstitialWaitingTime": 45})", "application/json");
    });
    server.Start();
    LocalRemoteConfig service({.url = server.Url("/config")});
    service.SetDefaults({{"InterstitialWaitingTime", 30}});
    if (HttpLibraryLoaded()) return "the HTTP library was loaded by setting up the service";
    FetchTask task = service.FetchAsync(0s);
    if (!task.Wait(10s) || task.Status() != TaskStatus::RanToCompletion) return "the fetch failed";
    if (!service.ActivateFetched() || service.GetValue("InterstitialWaitingTime") != 45)
        return "the fetched value is not in force";
    if (!HttpLibraryLoaded()) return "the fetch went through no loaded HTTP library";
    return nullptr;
}

[[noreturn]] void FetchInAFreshProcess() {
    if (const char* failed = FetchLoadsTheLibrary()) {
        std::fprintf(stderr, "%s\n", failed);
        std::exit(1);
    }
    std::exit(0);
}
} // namespace

TEST(RemoteConfigLateHttpLibrary, TheFirstFetchLoadsTheLibraryAndGetsTheDocument) {
    // A re-run of this test alone: the process under test has loaded nothing yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FetchInAFreshProcess(), testing::ExitedWithCode(0), "");
}
