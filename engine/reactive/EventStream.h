// A stream of pushed events, delivered synchronously to its current subscribers in
// subscription order. It never completes; its subscriptions end when it is destroyed.
#pragma once

#include "engine/reactive/Observable.h"
#include "engine/reactive/detail/StreamCore.h"

template <class T>
class EventStream : public StreamOps<EventStream<T>, T> {
public:
    EventStream() : _core(std::make_shared<Core>()) {}
    ~EventStream() { Core::Release(_core); }
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    void OnNext(const T& value) { _core->Push(value); }
    void OnNext() requires std::is_same_v<T, Unit> { _core->Push(Unit{}); }

    // `handler` takes the event or nothing.
    template <class F>
    [[nodiscard]] Subscription Subscribe(F&& handler) const {
        return _core->Add(reactive_detail::Handler<T>(std::forward<F>(handler)));
    }
    // Holds the stream weakly: subscribing after the stream is gone gives an ended subscription.
    Observable<T> AsObservable() const {
        return Observable<T>([weak = std::weak_ptr<Core>(_core)](std::function<void(const T&)> h) {
            auto core = weak.lock();
            return core ? core->Add(std::move(h)) : Subscription();
        });
    }
    // Live subscriptions, including operator chains built on this stream.
    size_t SubscriberCount() const { return _core->LiveCount(); }

private:
    using Core = reactive_detail::StreamCore<T>;
    std::shared_ptr<Core> _core;
};
