// A value holder that tells its subscribers when it changes. Setting an equal value notifies
// nobody; a different one notifies every subscriber synchronously in subscription order; a new
// subscriber receives the current value at once.
#pragma once

#include "engine/reactive/Observable.h"
#include "engine/reactive/detail/StreamCore.h"

#include <concepts>
#include <cstdint>

template <class T>
requires std::equality_comparable<T>
class ReactiveValue : public StreamOps<ReactiveValue<T>, T> {
public:
    // Starts at T{}: 0 for numbers, "" for strings.
    ReactiveValue() : ReactiveValue(T{}) {}
    explicit ReactiveValue(T initial) : _core(std::make_shared<Core>()) {
        _core->value = std::move(initial);
    }
    ~ReactiveValue() { Core::Release(_core); }
    ReactiveValue(const ReactiveValue&) = delete;
    ReactiveValue& operator=(const ReactiveValue&) = delete;

    const T& Value() const { return _core->value; }
    void SetValue(const T& value) { _core->Set(value); }

    // Delivers the current value now, then every change. `handler` takes the value or nothing.
    template <class F>
    Subscription Subscribe(F&& handler) const {
        return Core::SubscribeWithCurrent(*_core,
                                          reactive_detail::Handler<T>(std::forward<F>(handler)));
    }
    // Holds the value weakly: subscribing after it is gone gives an ended subscription.
    Observable<T> AsObservable() const {
        return Observable<T>([weak = std::weak_ptr<Core>(_core)](std::function<void(const T&)> h) {
            auto core = weak.lock();
            return core ? Core::SubscribeWithCurrent(*core, std::move(h)) : Subscription();
        });
    }
    size_t SubscriberCount() const { return _core->LiveCount(); }

private:
    struct Core : reactive_detail::StreamCore<T> {
        T value{};
        uint64_t changes = 0;

        void Set(const T& next) {
            if (value == next) return;
            value = next;
            const uint64_t version = ++changes;
            if (!this->HasSubscribers()) return;
            // A handler may set the value again; that nested change reaches every subscriber,
            // so the rest of this one stops rather than hand them the older value last.
            T delivered = value;
            this->Push(delivered, [&] { return changes != version; });
        }
        static Subscription SubscribeWithCurrent(Core& core, std::function<void(const T&)> h) {
            Subscription s = core.Add(std::move(h));
            T delivered = core.value;
            core.PushToNewest(delivered);
            return s;
        }
    };
    std::shared_ptr<Core> _core;
};
