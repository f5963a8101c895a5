// A network event that any thread may raise and subscribe to. Subscribing gives a connection;
// ending it (Disconnect or its destruction) waits for a delivery to it that is under way, so
// nothing the callback captured is used once the connection has ended.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ad_detail {
struct SlotState {
    std::recursive_mutex mutex;    // held while delivering; recursive so a callback may end itself
    std::atomic<bool> live = true; // read without the mutex when pruning
};
} // namespace ad_detail

class AdConnection {
public:
    AdConnection() = default;
    explicit AdConnection(std::shared_ptr<ad_detail::SlotState> slot) : _slot(std::move(slot)) {}
    AdConnection(AdConnection&&) noexcept = default;
    AdConnection& operator=(AdConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            _slot = std::move(other._slot);
        }
        return *this;
    }
    ~AdConnection() { Disconnect(); }

    // Harmless when already ended.
    void Disconnect() {
        if (!_slot) return;
        std::shared_ptr<ad_detail::SlotState> slot = std::move(_slot); // outlives the lock
        std::lock_guard lock(slot->mutex);
        slot->live = false;
    }

private:
    std::shared_ptr<ad_detail::SlotState> _slot;
};

template <class... Args>
class AdEvent {
public:
    using Callback = std::function<void(const Args&...)>;

    // Any thread. Subscribers are called in subscription order.
    [[nodiscard]] AdConnection Subscribe(Callback callback) {
        auto slot = std::make_shared<Slot>();
        slot->callback = std::move(callback);
        std::lock_guard lock(_mutex);
        _slots.push_back(slot);
        return AdConnection(std::move(slot));
    }

    // Any thread; calls the live subscribers on the calling thread.
    void Raise(const Args&... args) const {
        std::vector<std::shared_ptr<Slot>> slots;
        {
            std::lock_guard lock(_mutex);
            std::erase_if(_slots, [](const std::shared_ptr<Slot>& s) { return !s->live; });
            slots = _slots;
        }
        for (auto& s : slots) {
            std::lock_guard slotLock(s->mutex);
            if (s->live) s->callback(args...);
        }
    }

    size_t SubscriberCount() const {
        std::lock_guard lock(_mutex);
        size_t n = 0;
        for (auto& s : _slots) n += s->live ? 1 : 0;
        return n;
    }

private:
    struct Slot : ad_detail::SlotState {
        Callback callback;
    };
    mutable std::mutex _mutex;
    mutable std::vector<std::shared_ptr<Slot>> _slots;
};
