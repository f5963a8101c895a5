// Any text as the settings file: read without crashing or aborting; settings it accepts are in
// range, and a refusal is one line naming the file.
#include "app/Settings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string name = "/config/sawfling/settings.json";
    Result<Settings> r = ParseSettingsText(text, name);
    if (!r) {
        if (r.ErrorMessage().rfind(name + ": ", 0) != 0) std::abort();
        if (r.ErrorMessage().find('\n') != std::string::npos ||
            r.ErrorMessage().size() > name.size() + 200)
            std::abort();
        return 0;
    }
    const Settings& s = *r;
    if (!(s.adsFillRate >= 0 && s.adsFillRate <= 1)) std::abort();
    for (double seconds : {s.adsLatencyMin, s.adsLatencyMax})
        if (!(seconds >= 0 && seconds <= MAX_AD_LATENCY_SECONDS)) std::abort();
    // What the program does next: the layers over it and the description for the log.
    Result<Settings> merged = MergeSettings(s, {});
    if (merged) (void)merged->RedactedDescription();
    return 0;
}
