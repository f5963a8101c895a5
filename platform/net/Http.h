// One HTTP(S) exchange with libcurl (loaded at the first one), for the platform services' worker
// threads: http and https only, certificates checked, no redirects unless asked (a key in a header
// must not follow one to another host), a whole-exchange timeout, a cap on the answer and a flag
// that stops it midway.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct HttpRequest {
    std::string method = "GET"; // GET or POST
    std::string url;
    // "Name: value" lines; values must hold no line breaks (the callers check their keys).
    std::vector<std::string> headers;
    std::string body; // POST only
    std::chrono::milliseconds timeout{10'000};
    size_t maxAnswerBytes = 64 * 1024;
    std::string userAgent = "sawfling";
    // Redirects followed, to http and https only; none by default.
    long maxRedirects = 0;
    // How often the stop flag is looked at while the server stays silent; zero leaves it to
    // curl's progress calls, about once a second.
    std::chrono::milliseconds stopCheck{0};
};

struct HttpAnswer {
    bool transferred = false; // an answer came back, whatever its status
    long status = 0;
    std::string body;
    bool stopped = false;               // the stop flag ended it
    std::chrono::seconds retryAfter{0}; // the answer's Retry-After, zero when absent
    // Why no usable answer came; never holds the address, which may carry a token.
    std::string error;

    bool Ok() const { return transferred && status >= 200 && status < 300; }
    // "HTTP status 500", or the transfer's error.
    std::string Problem() const;
};

namespace Http {
// An http:// or https:// address (any case), with something after the scheme.
bool IsWebAddress(std::string_view url);
// The library the exchanges go through (libcurl's soname). It is loaded by the first Send, not
// at start; when it cannot be, that Send and every later one fail with the reason, which is
// warned about once.
const char* LibraryName();
// Blocks until the exchange ends; `stop` turning true ends it within a moment.
HttpAnswer Send(const HttpRequest& request, const std::atomic<bool>& stop);
} // namespace Http
