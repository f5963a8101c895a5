// The subscriber list behind every stream: synchronous delivery in subscription order that stays
// sound when a subscriber subscribes, disposes itself or another, or destroys the stream's owner
// in the middle of a delivery. Internal to engine/reactive.
#pragma once

#include "engine/reactive/Subscription.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace reactive_detail {

template <class T>
class StreamCore;

// One subscriber. The core owns it while subscribed; the handle and bindings point at it.
template <class T>
class ObserverNode final : public Disposable {
public:
    ObserverNode(std::weak_ptr<StreamCore<T>> core, std::function<void(const T&)> handler)
        : handler(std::move(handler)), _core(std::move(core)) {}

    std::function<void(const T&)> handler;

private:
    void OnDispose() override {
        if (auto core = _core.lock()) {
            core->Remove(*this);
        } else {
            auto dropped = std::move(handler); // releases the captures after we are done
        }
    }

    std::weak_ptr<StreamCore<T>> _core;
};

template <class T>
class StreamCore : public std::enable_shared_from_this<StreamCore<T>> {
public:
    StreamCore() = default;
    StreamCore(const StreamCore&) = delete;
    StreamCore& operator=(const StreamCore&) = delete;

    ~StreamCore() {
        // The source is gone: its subscriptions end.
        auto nodes = std::move(_nodes);
        for (auto& node : nodes) node->Dispose();
    }

    Subscription Add(std::function<void(const T&)> handler) {
        auto node = std::make_shared<ObserverNode<T>>(this->weak_from_this(), std::move(handler));
        _nodes.push_back(node);
        return Subscription(std::move(node));
    }

    // Delivers to the subscribers present when the push began; ones added meanwhile wait for
    // the next push, ones disposed meanwhile get nothing more.
    void Push(const T& value) {
        Push(value, [] { return false; });
    }
    // As Push, stopping early once `superseded()` holds (a newer event reached everyone left).
    template <class Superseded>
    void Push(const T& value, Superseded superseded) {
        Delivery guard(*this);
        const size_t count = _nodes.size();
        for (size_t i = 0; i < count && !superseded(); ++i) {
            ObserverNode<T>* node = _nodes[i].get();
            if (!node->IsDisposed()) node->handler(value);
        }
    }

    // Delivers to the most recently added subscriber only (a value's current value).
    void PushToNewest(const T& value) {
        Delivery guard(*this);
        ObserverNode<T>* node = _nodes.back().get();
        if (!node->IsDisposed()) node->handler(value);
    }

    size_t LiveCount() const {
        return static_cast<size_t>(
            std::count_if(_nodes.begin(), _nodes.end(), [](auto& n) { return !n->IsDisposed(); }));
    }
    bool HasSubscribers() const { return !_nodes.empty(); }

    // The owner is going away while a delivery is on the stack: the core keeps itself until the
    // outermost delivery returns.
    template <class C>
    static void Release(std::shared_ptr<C>& core) {
        if (core && core->_depth > 0) core->_self = core;
        core.reset();
    }

private:
    friend class ObserverNode<T>;

    struct Delivery {
        explicit Delivery(StreamCore& core) : core(core) { ++core._depth; }
        ~Delivery() {
            if (--core._depth == 0) core.Settle();
        }
        StreamCore& core;
    };

    void Remove(ObserverNode<T>& node) {
        if (_depth > 0) {
            _dirty = true; // a handler may be running: drop it once the delivery is over
            return;
        }
        auto it =
            std::find_if(_nodes.begin(), _nodes.end(), [&](auto& n) { return n.get() == &node; });
        std::shared_ptr<ObserverNode<T>> keep;
        if (it != _nodes.end()) {
            keep = std::move(*it);
            _nodes.erase(it);
        }
        auto dropped = std::move(node.handler);
    }

    void Settle() {
        if (_dirty) {
            _dirty = false;
            std::vector<std::function<void(const T&)>> dropped;
            std::vector<std::shared_ptr<ObserverNode<T>>> kept;
            for (auto& n : _nodes) {
                if (n->IsDisposed()) {
                    dropped.push_back(std::move(n->handler));
                    kept.push_back(std::move(n));
                }
            }
            std::erase(_nodes, nullptr);
            // `dropped` and `kept` die here; their destructors may dispose more of ours.
        }
        if (_self) {
            std::shared_ptr<StreamCore> last; // may destroy this core: nothing touches it after
            last.swap(_self);
        }
    }

    std::vector<std::shared_ptr<ObserverNode<T>>> _nodes;
    std::shared_ptr<StreamCore> _self;
    int _depth = 0;
    bool _dirty = false;
};

} // namespace reactive_detail
