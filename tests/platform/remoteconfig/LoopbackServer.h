// A real HTTP server on 127.0.0.1 for the remote configuration's tests: routes added before
// Start, a count of the requests it answered, and a stop that wakes handlers still stalling.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
public:
    ~LoopbackServer() { Stop(); }

    httplib::Server& Routes() { return _server; }

    void Start() {
        _server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++_requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        if (_thread.joinable()) {
            _server.stop();
            _thread.join();
        }
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    int Requests() const { return _requests; }

    // For a handler that must not answer in time: waits until `d` passes or the server stops.
    void Stall(std::chrono::milliseconds d) {
        std::unique_lock lock(_mutex);
        _wake.wait_for(lock, d, [&] { return _stopping; });
    }

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::atomic<int> _requests{0};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
};
