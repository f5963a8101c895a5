/*
 * Runs one blocking HTTP exchange and turns its outcome into an HttpAnswer. Send checks the
 * address, gets the libcurl table, sets up an easy handle and passes it to Perform; meanwhile
 * WriteBody fills the answer's body and CheckStop watches the stop flag. The result code is then
 * sorted into transferred, stopped, too large or another error.
 */
#include "platform/net/Http.h"

#include "platform/net/CurlLibrary.h"

#include <algorithm>
#include <cctype>

namespace {
struct Sink {
    std::string* body;
    size_t limit;
    bool tooLarge = false;
};

// Called once per arriving chunk. With a limit of 65536 and 65000 bytes held, a chunk of 536 still
// fits, while one of 600 is refused whole.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body->size() + n > sink->limit) {
        sink->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    sink->body->append(data, n);
    return n;
}

// A non-zero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// curl_easy_perform looks at the stop flag only about once a second while a server stays
// silent; a caller that must stop sooner has the transfer run on a multi handle that wakes
// every `every` to look.
CURLcode Perform(const CurlApi& api, CURL* curl, const std::atomic<bool>& stop,
                 std::chrono::milliseconds every) {
    if (every.count() <= 0) return api.easy_perform(curl);
    CURLM* multi = api.multi_init();
    // Without a multi handle the exchange still runs, only slower to notice the stop flag.
    if (!multi) return api.easy_perform(curl);
    api.multi_add_handle(multi, curl);
    CURLcode result = CURLE_OK;
    for (int running = 1;;) {
        if (api.multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // multi_perform reports only the multi handle's own errors; how the transfer itself ended
        // comes through the message queue.
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = api.multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            break;
        }
        if (stop.load()) {
            // The same code an abort by CheckStop gives, so Send treats both ways of stopping
            // alike.
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Wakes early when the socket has something to do; `every` only bounds the wait.
        api.multi_poll(multi, nullptr, 0, static_cast<int>(every.count()), nullptr);
    }
    // Detached before the multi handle goes, because Send still reads the status from the easy
    // handle and cleans it up itself.
    api.multi_remove_handle(multi, curl);
    api.multi_cleanup(multi);
    return result;
}
} // namespace

std::string HttpAnswer::Problem() const {
    // A transfer error wins over the status: an oversized answer with status 200 gives the size
    // text.
    if (!error.empty()) return error;
    return "HTTP status " + std::to_string(status);
}

namespace Http {
const char* LibraryName() { return CurlLibrary::Soname(); }

HttpAnswer Send(const HttpRequest& request, const std::atomic<bool>& stop) {
    HttpAnswer answer;
    if (!IsWebAddress(request.url)) {
        answer.error = "only http and https addresses are allowed";
        return answer;
    }
    std::string missing;
    const CurlApi* loaded = CurlLibrary::Get(missing);
    if (!loaded) {
        answer.error = "the HTTP client could not start: " + missing;
        return answer;
    }
    const CurlApi& api = *loaded;
    CURL* curl = api.easy_init();
    if (!curl) {
        answer.error = "the HTTP client could not start";
        return answer;
    }
    // curl keeps pointers to this buffer and to `sink`, so both must outlive the handle.
    char errorText[CURL_ERROR_SIZE] = {};
    Sink sink{&answer.body, request.maxAnswerBytes};
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = api.slist_append(headers, h.c_str());

    api.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Only the web: no file://, no other protocol, not even through a redirect.
#if LIBCURL_VERSION_NUM >= 0x075500
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    api.easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (request.maxRedirects > 0) {
        api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        api.easy_setopt(curl, CURLOPT_MAXREDIRS, request.maxRedirects);
    } else {
        api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    }
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeout.count()));
    // Worker threads must not get the resolver's alarm signals.
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses an announced length above the cap; WriteBody holds the cap against the bytes that
    // really arrive.
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxAnswerBytes));
    api.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    api.easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (request.method == "POST") {
        api.easy_setopt(curl, CURLOPT_POST, 1L);
        // curl does not copy the body, which must stay unchanged until the transfer ends. The
        // explicit size lets it contain zero bytes.
        api.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    } else {
        api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // curl calls CheckStop only while progress reporting is switched on.
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop));
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode code = Perform(api, curl, stop, request.stopCheck);
    // Read even after a failure; the status stays 0 when no response line arrived.
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_off_t retryAfter = 0;
    api.easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter);
    answer.retryAfter = std::chrono::seconds(retryAfter);
    if (code == CURLE_OK) {
        answer.transferred = true;
    } else if (code == CURLE_ABORTED_BY_CALLBACK && stop.load()) {
        answer.stopped = true;
        answer.error = "stopped";
    } else if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        // WriteBody's refusal surfaces as a plain write error, hence the separate `tooLarge` flag.
        answer.error =
            "the answer is larger than " + std::to_string(request.maxAnswerBytes) + " bytes";
    } else {
        // curl's texts name hosts at most, never the path or query of the address.
        answer.error = errorText[0] ? errorText : api.easy_strerror(code);
    }
    api.slist_free_all(headers);
    api.easy_cleanup(curl);
    return answer;
}
} // namespace Http
