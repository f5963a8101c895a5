#include "platform/remoteconfig/LocalRemoteConfig.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace {
using Values = std::map<std::string, double>;

bool HasWebScheme(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        return url.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(), [](char p, char c) {
                   return p == std::tolower(static_cast<unsigned char>(c));
               });
    };
    return startsWith("http://") || startsWith("https://");
}

struct Transfer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    bool tooLarge = false;
    curl_off_t retryAfter = 0; // seconds, 0 when absent
    std::string error;
};

struct WriteTarget {
    std::string* body;
    size_t limit;
    bool* tooLarge;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* target = static_cast<WriteTarget*>(user);
    size_t n = size * count;
    if (target->body->size() + n > target->limit) {
        *target->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    target->body->append(data, n);
    return n;
}

int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// curl_easy_perform looks at the stop flag only about once a second while a server stays
// silent, and a stopping game must not wait that long: the transfer runs on a multi handle
// that wakes every few milliseconds to look.
CURLcode Perform(CURL* curl, const std::atomic<bool>& stopping) {
    constexpr int STOP_CHECK_MS = 20;
    CURLM* multi = curl_multi_init();
    if (!multi) return curl_easy_perform(curl);
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    for (int running = 1;;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            break;
        }
        if (stopping.load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, STOP_CHECK_MS, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

Transfer Download(const LocalRemoteConfigSetup& setup, const std::atomic<bool>& stopping) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Transfer t;
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.code = CURLE_FAILED_INIT;
        t.error = "the HTTP client could not start";
        return t;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    WriteTarget target{&t.body, setup.maxBodyBytes, &t.tooLarge};
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");

    curl_easy_setopt(curl, CURLOPT_URL, setup.url.c_str());
    // Only the web: no file://, no other protocol, not even through a redirect.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(setup.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(setup.timeout.count()));
    // Worker threads must not get the resolver's alarm signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(setup.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "sawfling-remote-config");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stopping));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    t.code = Perform(curl, stopping);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.status);
    curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &t.retryAfter);
    if (t.code == CURLE_FILESIZE_EXCEEDED) t.tooLarge = true;
    if (t.code != CURLE_OK) t.error = errorText[0] ? errorText : curl_easy_strerror(t.code);

    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return t;
}

} // namespace

LocalRemoteConfig::LocalRemoteConfig(LocalRemoteConfigSetup setup) : _setup(std::move(setup)) {
    RestoreKept();
}

LocalRemoteConfig::~LocalRemoteConfig() {
    std::deque<FetchTask> waiting;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        waiting.swap(_queue);
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
    for (FetchTask& task : waiting) task.Cancel();
}

void LocalRemoteConfig::SetDefaults(const std::map<std::string, double>& defaults) {
    std::lock_guard lock(_mutex);
    _defaults = defaults;
}

double LocalRemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(_mutex);
    if (auto it = _active.find(key); it != _active.end()) return it->second;
    if (auto it = _defaults.find(key); it != _defaults.end()) return it->second;
    return 0;
}

FetchTask LocalRemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    FetchTask task;
    std::string failure;
    {
        std::lock_guard lock(_mutex);
        auto now = std::chrono::steady_clock::now();
        if (cacheExpiration.count() > 0 && _lastSuccess && now - *_lastSuccess < cacheExpiration) {
            _status = LastFetchStatus::Success;
            _reason = FetchFailureReason::None;
        } else if (RemoteConfigClock::now() < _throttledUntil) {
            failure = "throttled until " + RemoteConfigs::FormatTime(_throttledUntil);
            RecordFailure(FetchFailureReason::Throttled, failure);
        } else if (_setup.url.empty()) {
            failure = "no remote config address is set";
            RecordFailure(FetchFailureReason::Error, failure);
        } else if (!HasWebScheme(_setup.url)) {
            failure = "only http and https addresses are allowed";
            RecordFailure(FetchFailureReason::Error, failure);
        } else {
            _status = LastFetchStatus::Pending;
            _reason = FetchFailureReason::None;
            _queue.push_back(task);
            if (!_worker.joinable()) _worker = std::thread([this] { WorkerLoop(); });
            _wake.notify_one();
            return task;
        }
    }
    // Answered without the network, on the caller's thread.
    if (failure.empty())
        task.Complete();
    else
        task.Fault(failure);
    return task;
}

LastFetchStatus LocalRemoteConfig::GetLastFetchStatus() const {
    std::lock_guard lock(_mutex);
    return _status;
}

FetchFailureReason LocalRemoteConfig::GetLastFetchFailureReason() const {
    std::lock_guard lock(_mutex);
    return _reason;
}

RemoteConfigClock::time_point LocalRemoteConfig::GetThrottledEndTime() const {
    std::lock_guard lock(_mutex);
    return _throttledUntil;
}

bool LocalRemoteConfig::ActivateFetched() {
    Values active;
    {
        std::lock_guard lock(_mutex);
        if (!_fetched) return false;
        _active = std::move(*_fetched);
        _fetched.reset();
        active = _active;
    }
    Keep(active);
    return true;
}

void LocalRemoteConfig::WorkerLoop() {
    for (;;) {
        FetchTask task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_stopping) return;
            task = _queue.front();
            _queue.pop_front();
        }
        RunFetch(std::move(task));
    }
}

void LocalRemoteConfig::RunFetch(FetchTask task) {
    Transfer t = Download(_setup, _stopping);

    if (t.code == CURLE_ABORTED_BY_CALLBACK && _stopping) {
        {
            std::lock_guard lock(_mutex);
            _status = LastFetchStatus::Failure;
            _reason = FetchFailureReason::Error;
        }
        task.Cancel();
        return;
    }
    std::string failure;
    auto reason = FetchFailureReason::Error;
    {
        std::lock_guard lock(_mutex);
        if (t.tooLarge) {
            failure = "the answer is larger than " + std::to_string(_setup.maxBodyBytes) + " bytes";
        } else if (t.code != CURLE_OK) {
            failure = t.error;
        } else if (t.status == 429) {
            auto wait = t.retryAfter > 0 ? std::chrono::seconds(t.retryAfter)
                                         : _setup.throttleWithoutRetryAfter;
            // A huge Retry-After must not overflow the clock, nor silence fetches for good.
            wait = std::min(wait, _setup.longestThrottle);
            _throttledUntil = RemoteConfigClock::now() + wait;
            failure = "throttled until " + RemoteConfigs::FormatTime(_throttledUntil);
            reason = FetchFailureReason::Throttled;
        } else if (t.status < 200 || t.status >= 300) {
            failure = "HTTP status " + std::to_string(t.status);
        } else if (RemoteConfigDocument doc = ParseRemoteConfigDocument(t.body, _setup.ranges);
                   !doc.values) {
            failure = doc.error;
        } else {
            _fetched = std::move(*doc.values);
            _lastSuccess = std::chrono::steady_clock::now();
            _status = LastFetchStatus::Success;
            _reason = FetchFailureReason::None;
        }
        if (!failure.empty()) RecordFailure(reason, failure);
    }
    if (failure.empty())
        task.Complete();
    else
        task.Fault(failure);
}

void LocalRemoteConfig::RecordFailure(FetchFailureReason reason, const std::string& why) {
    _status = LastFetchStatus::Failure;
    _reason = reason;
    // The address is left out: it may carry an access token.
    Log::Info("Remote config fetch failed: " + why);
}

// The kept values, written as they were activated: the store's own text, never parsed by
// anyone else, so anything in it that is not a finite number is damage and is left out.
void LocalRemoteConfig::RestoreKept() {
    if (!_setup.keptIn || !_setup.keptIn->HasKey(KEPT_VALUES_KEY)) return;
    const std::string text = _setup.keptIn->GetString(KEPT_VALUES_KEY);
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        Log::Warning("Remote config: the kept values are not a JSON object; ignored");
        return;
    }
    Values kept;
    for (auto& [key, value] : doc.items()) {
        double number = value.is_number() ? value.get<double>() : NAN;
        if (!std::isfinite(number)) {
            Log::Warning("Remote config: the kept value of \"" + key +
                         "\" is not a finite number; ignored");
            continue;
        }
        kept[key] = number;
    }
    std::lock_guard lock(_mutex);
    _active = std::move(kept);
}

void LocalRemoteConfig::Keep(const Values& active) {
    if (!_setup.keptIn) return;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : active) doc[key] = value;
    _setup.keptIn->SetString(KEPT_VALUES_KEY, doc.dump());
}
